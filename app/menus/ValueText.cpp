/*
 * Renders a value as display text according to the item's displayKind. Integer, scaled, float and
 * text kinds run formatPrefix through FormatDirective with an argument of the matching C type.
 * Enumerations look the value up in enumNames. Any case that cannot be shown gives the empty text.
 */
#include "app/menus/ValueText.h"

#include "app/menus/FormatDirective.h"
#include "app/menus/ValueConvert.h"

namespace tessaline {

namespace {

// The value as the 32-bit argument of an integer directive: signed types take
// their own width, the others their low 32 bits.
std::int32_t IntegerArgument(DataType type, const TaggedValue& value) {
    // The value is taken to 32 bits first: a u32 of 4294967295 becomes -1, and the directive
    // decides how to show it.
    const auto low32 = static_cast<std::uint32_t>(ToInteger(value));
    switch (type) {
        case DataType::S8: return static_cast<std::int8_t>(low32);
        case DataType::S16: return static_cast<std::int16_t>(low32);
        default: return static_cast<std::int32_t>(low32);
    }
}

template <typename Argument>
std::string Formatted(std::string_view directive, const Argument& argument) {
    const auto parsed = FormatDirective::Parse(directive);
    // A directive that FormatDirective rejects gives the empty text.
    return parsed ? parsed->Format(argument) : std::string{};
}

}  // namespace

std::string ValueText(const MenuItemType& item, const TaggedValue& value) {
    switch (item.displayKind) {
        case DisplayKind::Integer:
            // An integer directive on a float or str8 item shows nothing.
            if (!IsIntegerType(item.type)) return {};
            return Formatted(item.formatPrefix, IntegerArgument(item.type, value));
        case DisplayKind::Scaled:
            // u16 raw 1235 on a scale of 100 gives 12.35, passed through single precision and
            // printed by "%6.2f" as " 12.35".
            return Formatted(item.formatPrefix, double{ToSingle(ToReal(value) / item.scale)});
        case DisplayKind::Enumeration: {
            const std::int64_t index = ToInteger(value);
            // A negative index or one past the names shows nothing.
            if (index < 0 || index >= static_cast<std::int64_t>(item.enumNames.size())) return {};
            return item.enumNames[static_cast<std::size_t>(index)];
        }
        case DisplayKind::Float:
            // A bare "%f" becomes "%.6g", so 0.5 shows as "0.5", not "0.500000"; going through
            // single precision shows the value as the register holds it.
            return Formatted(item.formatPrefix == "%f" ? "%.6g" : item.formatPrefix, double{ToSingle(ToReal(value))});
        case DisplayKind::Text: return Formatted(item.formatPrefix, ToText(value));
        case DisplayKind::Group:
        case DisplayKind::None: break;
    }
    return {};
}

}  // namespace tessaline
