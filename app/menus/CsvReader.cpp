#include "app/menus/CsvReader.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "app/menus/DeviceText.h"
#include "app/menus/PrintFormat.h"
#include "app/menus/Rights.h"
#include "app/menus/ValueConvert.h"

namespace tessaline {

namespace {

// A field of a row that cannot be converted: its column and its text.
struct ConversionError {
    std::string text;
};

class Fields {
public:
    explicit Fields(std::string_view line) : rest_(line) {}

    // The next field, or fallback when it is empty and a ";" ended it.
    std::string Next(std::string_view fallback = {}) {
        const std::size_t separator = rest_.find(';');
        std::string field(rest_.substr(0, separator));
        rest_ = separator == std::string_view::npos ? std::string_view() : rest_.substr(separator + 1);
        if (field.empty() && separator != std::string_view::npos) field = fallback;
        return field;
    }

private:
    std::string_view rest_;
};

[[noreturn]] void Fail(std::string_view column, const std::string& text, const std::string& expected) {
    throw ConversionError{std::string(column) + ": \"" + text + "\" is not " + std::string(expected)};
}

// Decimal, or hexadecimal after "$".
std::optional<std::int64_t> ReadInteger(std::string_view text) {
    if (!text.empty() && text.front() == '$') return ParseHexadecimal(text.substr(1));
    return ParseInteger(text);
}

[[noreturn]] void OutOfRange(std::string_view column, DataType type, const std::string& text) {
    const IntegerRange range = IntegerRangeOf(type);
    Fail(column, text,
         "a value of type " + std::string(DataTypeShortName(type)) + " (" + std::to_string(range.low) + " to " +
             std::to_string(range.high) + ")");
}

// value, when the register's type can hold it.
std::int64_t InRange(std::string_view column, DataType type, const std::string& text, std::int64_t value) {
    const IntegerRange range = IntegerRangeOf(type);
    if (value < range.low || value > range.high) OutOfRange(column, type, text);
    return value;
}

std::int64_t Integer(std::string_view column, DataType type, const std::string& text) {
    const auto value = ReadInteger(text);
    if (!value) Fail(column, text, "an integer");
    return InRange(column, type, text, *value);
}

std::uint8_t Byte(std::string_view column, const std::string& text) {
    const auto value = ReadInteger(text);
    if (!value || *value < 0 || *value > 0xFF) Fail(column, text, "a number from 0 to 255");
    return static_cast<std::uint8_t>(*value);
}

// A float register holds singles; infinities and NaN are no limit or value to load.
double Single(std::string_view column, const std::string& text) {
    const auto value = ParseSingle(text);
    if (!value) Fail(column, text, "a float");
    if (!std::isfinite(*value)) Fail(column, text, "a finite number");
    return *value;
}

DataType TypeFromShortName(std::string_view name) {
    for (std::uint8_t code = 0; code <= kLastValueTypeCode; ++code) {
        if (DataTypeShortName(static_cast<DataType>(code)) == name) return static_cast<DataType>(code);
    }
    return DataType::Menu;
}

TaggedValue Limit(std::string_view column, DataType type, const std::string& text) {
    if (IsIntegerType(type)) return Integer(column, type, text);
    return Single(column, text);
}

// The index of an enumeration's display text. A name that matches exactly wins, so
// "Low" in [Very Low,Low] is 1; only then does the text count the commas before
// its first place in the print format.
std::int64_t EnumerationIndex(const MenuItemType& item, const std::string& text) {
    if (const auto index = EnumerationIndexOf(item, text)) return static_cast<std::int64_t>(*index);
    const std::string_view format = item.printFormat;
    const std::string searched = text.empty() ? "0" : text;
    const std::size_t place = format.find(searched);
    if (place == std::string_view::npos) return 0;
    return std::count(format.begin(), format.begin() + static_cast<std::ptrdiff_t>(place), ',');
}

TaggedValue IntegerValue(const MenuItemType& item, const std::string& field) {
    if (item.displayKind == DisplayKind::Enumeration) return EnumerationIndex(item, field);
    const std::string text = field.empty() ? "0" : field;
    if (ShownInHex(item)) {
        const auto value = ParseHexadecimal(text);
        if (!value) Fail("Value", text, "a hexadecimal number");
        // Hexadecimal shows the 32-bit pattern: FFFFFFFF is -1 of a signed register.
        const bool pattern = *value >= 0 && *value <= 0xFFFFFFFF;
        const std::int64_t asSigned = pattern ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*value)) : *value;
        const IntegerRange range = IntegerRangeOf(item.type);
        return InRange("Value", item.type, text, range.low < 0 ? asSigned : *value);
    }
    const auto number = ParseDecimal(text);
    if (!number) Fail("Value", text, "a number");
    // Compared as a real: a number beyond the 64-bit range must not saturate into range.
    const double raw = std::nearbyint(*number * item.scale);  // halves to even
    const IntegerRange range = IntegerRangeOf(item.type);
    if (raw < static_cast<double>(range.low) || raw > static_cast<double>(range.high)) OutOfRange("Value", item.type, text);
    return static_cast<std::int64_t>(raw);
}

TaggedValue Value(const MenuItemType& item, const std::string& field) {
    if (IsIntegerType(item.type)) return IntegerValue(item, field);
    if (item.type == DataType::Float) return Single("Value", field.empty() ? "0" : field);
    if (item.type == DataType::Str8) return field;
    return {};
}

// What the rows of one file have in common: their texts, and what a print format
// of a type derives, kept once for every row that has them.
class SharedRowParts {
public:
    SharedText Text(std::string_view text) { return texts_.Share(text); }

    // ParsePrintFormat's result for item, parsed once per print format and type.
    void DeriveFormat(MenuItemType& item) {
        std::string key(1, static_cast<char>(item.type));
        key += item.printFormat.str();
        auto found = derived_.find(key);
        if (found == derived_.end()) {
            MenuItemType parsed;
            parsed.type = item.type;
            parsed.printFormat = item.printFormat;
            ParsePrintFormat(parsed);
            found = derived_.emplace(std::move(key), static_cast<const ItemDescription&>(parsed)).first;
        }
        const ItemDescription& derived = found->second;
        item.formatPrefix = derived.formatPrefix;
        item.displayKind = derived.displayKind;
        item.scale = derived.scale;
        item.unit = derived.unit;
        item.enumNames = derived.enumNames;
    }

private:
    TextPool texts_;
    std::unordered_map<std::string, ItemDescription> derived_;
};

std::unique_ptr<MenuItemType> ReadRow(std::string_view line, SharedRowParts& shared) {
    Fields fields(line);
    auto item = std::make_unique<MenuItemType>();
    item->deviceName = shared.Text(fields.Next("0"));
    item->deviceId = Byte("ID", fields.Next("0"));
    item->regId = Byte("Reg ID", fields.Next("0"));
    const std::uint8_t menuByte = Byte("Menu", fields.Next());
    item->menuGroup = menuByte & 0xF0;
    item->menuPos = menuByte & 0x0F;
    item->type = TypeFromShortName(fields.Next("Menu"));
    item->rights = RightsFromText(fields.Next("SrArUr"));
    if (fields.Next() == "NV") item->rights |= rights::Nonvolatile;
    item->minValue = Limit("Min value", item->type, fields.Next("0"));
    item->maxValue = Limit("Max value", item->type, fields.Next("0"));
    item->shortName = shared.Text(fields.Next());
    item->printFormat = shared.Text(fields.Next());
    item->name = shared.Text(fields.Next());
    const std::string value = fields.Next();
    if (item->IsGroupHeader()) {
        item->SetValue(0.0);
        item->displayKind = DisplayKind::Group;
        return item;
    }
    shared.DeriveFormat(*item);
    item->SetValue(Value(*item, value));
    return item;
}

}  // namespace

CsvLoadResult ReadCsvText(std::string_view bytes, ItemList& items, const CsvProgress& progress) {
    // Often enough for a progress bar, rarely enough to cost nothing.
    constexpr std::size_t kLinesPerReport = 4096;
    SharedRowParts shared;
    std::string_view rest = bytes;
    std::size_t lineNumber = 0;
    while (!rest.empty()) {
        if (progress && lineNumber % kLinesPerReport == 0 && !progress(bytes.size() - rest.size(), bytes.size()))
            return {false, {}};
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Line 1 names the device and the date, line 2 the columns.
        if (++lineNumber <= 2) continue;
        try {
            // Line by line: a copy of the whole file would double what a large one costs.
            items.push_back(ReadRow(TextFromDevice(line), shared));
        } catch (const ConversionError& error) {
            return {false, "Line " + std::to_string(lineNumber) + ", " + error.text};
        }
    }
    return {};
}

}  // namespace tessaline
