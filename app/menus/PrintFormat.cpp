/*
 * Derives an item's presentation fields from its printFormat text and data type. ParsePrintFormat
 * always resets those fields first, then picks a parser by the format's first character: "%" gives
 * a directive with an optional unit, "[" gives a list of enumeration names, and anything else
 * leaves the reset values. ShownInHex and EnumerationIndexOf only read what ParsePrintFormat
 * stored, so they reflect the format at the time it last ran.
 */
#include "app/menus/PrintFormat.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/menus/TextCharacters.h"

namespace tessaline {

namespace {

// Unsigned, so UTF-8 bytes (0x80 and up) are kept and every byte up to and including the space is
// dropped.
bool IsSpaceOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trimmed(std::string_view text) {
    while (!text.empty() && IsSpaceOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpaceOrControl(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// A reparsed item keeps nothing from its previous format; these are the values a format that
// matches no case leaves behind.
void ResetDerived(MenuItemType& item) {
    item.formatPrefix.clear();
    item.displayKind = DisplayKind::None;
    item.scale = 1;
    item.unit.clear();
    item.enumNames.clear();
}

// 10 to the power of the digit after the prefix's last ".", or 1.
std::int32_t ScaleOf(std::string_view prefix) {
    // The last "." counts, so "%6.2f" gives digit '2' and the loop multiplies twice: 100. "%.f" or
    // "%6" give 1.
    const std::size_t point = prefix.rfind('.');
    if (point == std::string_view::npos || point + 1 >= prefix.size()) return 1;
    const char digit = prefix[point + 1];
    if (digit < '0' || digit > '9') return 1;
    std::int32_t scale = 1;
    // At most 10^9 for '9', which still fits in 32 bits.
    for (char n = '0'; n < digit; ++n) scale *= 10;
    return scale;
}

void ParseDirective(MenuItemType& item, std::string_view format) {
    // The search starts after the "%", and the first of these letters anywhere ends the directive,
    // even one inside the unit text: "%6.2f V" stops at 'f' (position 4).
    const std::size_t p = format.find_first_of("sdfuxge", 1);
    if (p == std::string_view::npos) return;
    item.unit = Trimmed(format.substr(p + 1));
    item.formatPrefix = std::string(format.substr(0, p + 1));
    switch (format[p]) {
        case 'd':
        case 'u':
        case 'x': item.displayKind = DisplayKind::Integer; break;
        case 's': item.displayKind = DisplayKind::Text; break;
        // 'f', 'g' and 'e': integer types become Scaled and Float becomes Float; str8 and menu
        // items keep the prefix and unit but stay None.
        default:
            if (IsIntegerType(item.type)) {
                item.displayKind = DisplayKind::Scaled;
                item.scale = ScaleOf(item.formatPrefix);
            } else if (item.type == DataType::Float) {
                item.displayKind = DisplayKind::Float;
            }
    }
}

void ParseEnumeration(MenuItemType& item, std::string_view format) {
    item.displayKind = DisplayKind::Enumeration;
    std::vector<std::string> names;
    // Skips the "["; "[Off,,On]" gives "Off", "" and "On", because empty names are kept.
    std::string_view rest = format.substr(1);
    // At most kEnumNameCount names; once the count is reached, whatever follows is ignored.
    for (std::size_t index = 0; index < kEnumNameCount; ++index) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) {
            // The last name loses the closing "]", or whatever character stands there.
            names.emplace_back(WithoutLastCharacter(rest));
            break;
        }
        names.emplace_back(rest.substr(0, comma));
        rest = rest.substr(comma + 1);
    }
    item.enumNames = std::move(names);
}

}  // namespace

void ParsePrintFormat(MenuItemType& item) {
    ResetDerived(item);
    const std::string_view format = item.printFormat;
    if (format.empty()) return;
    if (format.front() == '%') ParseDirective(item, format);
    // Both tests read the same first character, so at most one parser runs.
    if (format.front() == '[') ParseEnumeration(item, format);
}

bool ShownInHex(const MenuItemType& item) {
    // Only a lowercase 'x' at the end counts; the letter search above never stops at 'X'.
    return item.displayKind == DisplayKind::Integer && !item.formatPrefix.empty() && item.formatPrefix.back() == 'x';
}

std::optional<std::size_t> EnumerationIndexOf(const MenuItemType& item, std::string_view name) {
    for (std::size_t index = 0; index < item.enumNames.size(); ++index) {
        if (item.enumNames[index] == name) return index;
    }
    return std::nullopt;
}

}  // namespace tessaline
