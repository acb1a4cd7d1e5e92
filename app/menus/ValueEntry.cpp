/*
 * Turns the value editor's text into a tagged value and then bounds it. ValueFromText gives either
 * the raw text or a scaled double. Clamp compares that result with the item's limits through
 * CompareNumbers.
 */
#include "app/menus/ValueEntry.h"

#include <cmath>
#include <string>

#include "app/menus/ValueConvert.h"

namespace tessaline {

std::optional<TaggedValue> ValueFromText(const MenuItemType& item, std::string_view text) {
    // The text is taken unchanged, blanks included.
    if (item.displayKind == DisplayKind::Text) return TaggedValue{std::string(text)};
    const std::optional<double> number = ParseDecimal(text);
    if (!number) return std::nullopt;
    // A finite number may still overflow its scale; no limit would hold the result.
    const double raw = *number * item.scale;
    if (!std::isfinite(raw)) return std::nullopt;
    return TaggedValue{raw};
}

TaggedValue Clamp(const MenuItemType& item, const TaggedValue& value) {
    if (!IsNumber(value)) return value;
    // An unordered comparison (a NaN or a limit that is no number) is not below 0, so that limit
    // is skipped; maxValue is tested first.
    if (CompareNumbers(item.maxValue, value) < 0) return item.maxValue;
    if (CompareNumbers(value, item.minValue) < 0) return item.minValue;
    return value;
}

}  // namespace tessaline
