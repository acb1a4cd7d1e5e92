/*
 * Turns a value given as text or as a shown number into the raw value a register holds, and checks
 * it. CheckWrite checks write rights first, then builds the raw value by the register's type and
 * display kind. Checked turns a value that could not be built into FM_NOT_ALLOWED_VALUE before any
 * limit is compared. ShownNumber goes the other way, from a raw value to the number the workbench
 * shows.
 */
#include "RegisterValues.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "app/DataType.h"
#include "app/menus/PrintFormat.h"
#include "app/menus/Rights.h"
#include "app/menus/TextCharacters.h"
#include "app/menus/ValueConvert.h"
#include "farrowmede.h"

namespace farrowmede {

using tessaline::DataType;
using tessaline::DisplayKind;
using tessaline::MenuItemType;
using tessaline::TaggedValue;

namespace {

constexpr std::size_t kStr8Length = 8;

// maxValue is compared first, so a value beyond both limits reports FM_ABOVE_UPPER_LIMIT. An
// integer type's value must also fit the type's own range, which can be narrower than the limits.
int LimitCode(const MenuItemType& item, const TaggedValue& value) {
    if (item.type == DataType::Str8) return FM_OK;  // a text has no limits
    if (tessaline::CompareNumbers(item.maxValue, value) < 0) return FM_ABOVE_UPPER_LIMIT;
    if (tessaline::CompareNumbers(value, item.minValue) < 0) return FM_BELOW_BOTTOM_LIMIT;
    if (tessaline::IsIntegerType(item.type)) {
        const tessaline::IntegerRange range = tessaline::IntegerRangeOf(item.type);
        const std::int64_t integer = std::get<std::int64_t>(value);
        if (integer > range.high) return FM_ABOVE_UPPER_LIMIT;
        if (integer < range.low) return FM_BELOW_BOTTOM_LIMIT;
    }
    return FM_OK;
}

int RightsCode(const MenuItemType& item, bool nonVolatile) {
    // Any write right passes the first check. An NV write also needs the Nonvolatile right, so a
    // read-only register reports FM_READ_ONLY even for an NV write.
    if ((item.rights & tessaline::rights::AnyWrite) == 0) return FM_READ_ONLY;
    if (nonVolatile && (item.rights & tessaline::rights::Nonvolatile) == 0) return FM_NOT_NONVOLATILE;
    return FM_OK;
}

WriteCheck Checked(const MenuItemType& item, std::optional<TaggedValue> value) {
    // A value that could not be built at all is reported before any limit.
    if (!value) return {FM_NOT_ALLOWED_VALUE, {}};
    const int code = LimitCode(item, *value);
    if (code != FM_OK) return {code, {}};
    return {FM_OK, std::move(*value)};
}

std::optional<TaggedValue> EnumerationIndex(const MenuItemType& item, std::string_view name) {
    const auto index = tessaline::EnumerationIndexOf(item, name);
    if (!index) return std::nullopt;
    return TaggedValue{static_cast<std::int64_t>(*index)};
}

// A number times the scale as a raw integer; nullopt beyond what any register holds.
std::optional<TaggedValue> ScaledInteger(const MenuItemType& item, double number) {
    // Example: "12.34" with scale 100 gives raw 1234. Past 1e18 in size the result could not be
    // kept in a 64-bit integer, whose limit is about 9.2e18.
    const double raw = number * item.scale;
    if (!std::isfinite(raw) || std::fabs(raw) > 1e18) return std::nullopt;
    return TaggedValue{tessaline::ToInteger(raw)};
}

std::optional<TaggedValue> Text(std::string text) {
    if (tessaline::CharacterCount(text) > kStr8Length) return std::nullopt;
    return TaggedValue{std::move(text)};
}

std::optional<TaggedValue> RawFromText(const MenuItemType& item, std::string_view text) {
    // Text and float registers are recognised by type before the display kind is looked at, so the
    // enumeration and hexadecimal paths only ever see the other types.
    if (item.type == DataType::Str8) return Text(std::string(text));
    if (item.type == DataType::Float) {
        // ParseSingle takes "nan" and "inf", which a saved float may hold, but no
        // limit check can stop them: a caller never writes them.
        const auto single = tessaline::ParseSingle(text);
        if (!single || !std::isfinite(*single)) return std::nullopt;
        return TaggedValue{double{*single}};
    }
    if (item.displayKind == DisplayKind::Enumeration) return EnumerationIndex(item, text);
    if (tessaline::ShownInHex(item)) {
        const auto pattern = tessaline::ParseHexadecimal(text);
        if (!pattern) return std::nullopt;
        return TaggedValue{*pattern};
    }
    const auto number = tessaline::ParseDecimal(text);
    if (!number) return std::nullopt;
    return ScaledInteger(item, *number);
}

std::optional<TaggedValue> RawFromNumber(const MenuItemType& item, double number) {
    if (!std::isfinite(number)) return std::nullopt;
    if (item.type == DataType::Str8) {
        // "%.15g" gives the number's shortest text up to 15 digits, so 2.5 becomes "2.5". Text
        // then rejects anything over 8 characters, such as 123456789.
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", number);
        return Text(text);
    }
    if (item.type == DataType::Float) {
        const float single = tessaline::ToSingle(number);
        if (!std::isfinite(single)) return std::nullopt;  // beyond the single range
        return TaggedValue{double{single}};
    }
    if (item.displayKind == DisplayKind::Enumeration) {
        // Example with names [Off,Manual,Auto]: 2 passes, while 3, -1 and 2.5 all give nullopt.
        if (!(number >= 0 && number < static_cast<double>(item.enumNames.size())) || std::trunc(number) != number) {
            return std::nullopt;
        }
        const auto index = static_cast<std::size_t>(number);
        // An index whose name is empty is no value of the register.
        if (item.enumNames[index].empty()) return std::nullopt;
        return TaggedValue{static_cast<std::int64_t>(index)};
    }
    return ScaledInteger(item, number);
}

}  // namespace

WriteCheck CheckWrite(const MenuItemType& item, std::string_view text, bool nonVolatile) {
    if (const int code = RightsCode(item, nonVolatile); code != FM_OK) return {code, {}};
    return Checked(item, RawFromText(item, text));
}

WriteCheck CheckWrite(const MenuItemType& item, double number, bool nonVolatile) {
    if (const int code = RightsCode(item, nonVolatile); code != FM_OK) return {code, {}};
    return Checked(item, RawFromNumber(item, number));
}

std::optional<double> ShownNumber(const MenuItemType& item, const TaggedValue& value) {
    // A text register's number is its text read as a decimal, nullopt when it is none. Other
    // non-float values go back over the scale, so raw 1234 with scale 100 gives 12.34.
    if (item.type == DataType::Str8) return tessaline::ParseDecimal(tessaline::ToText(value));
    if (item.type == DataType::Float) return tessaline::ToReal(value);
    return tessaline::ToReal(value) / item.scale;
}

}  // namespace farrowmede
