/*
 * Turns editor input into register values. SetupEditor picks the controls from the display kind
 * and the rights at the access level. SteppedValue and WheelSteps turn spin and wheel input into
 * clamped steps. EntryFromEditor parses typed text by display kind, clamps it and decides whether
 * it is written. None of them changes the item itself.
 */
#include "app/browse/ValueEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/menus/DeviceText.h"
#include "app/menus/PrintFormat.h"
#include "app/menus/Rights.h"
#include "app/menus/ValueCodec.h"
#include "app/menus/ValueConvert.h"
#include "app/menus/ValueEntry.h"

namespace tessaline {

namespace {

// Integer registers hold whole numbers; a float register holds what was typed.
TaggedValue AsRegisterValue(const MenuItemType& item, const TaggedValue& number) {
    // A value such as 2.5 becomes the whole number ToInteger gives, after Clamp.
    if (IsIntegerType(item.type)) return ToInteger(number);
    return ToReal(number);
}

// An enumeration's name, or the index of one in digits.
std::optional<TaggedValue> EnumerationEntry(const MenuItemType& item, std::string_view text) {
    if (const auto named = EnumerationIndexOf(item, text)) return static_cast<std::int64_t>(*named);
    // Only plain digits count as an index, so a sign, a space or a decimal point gives no value.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const auto index = ParseInteger(text);
    // A parse failure or an index at or above kEnumNameCount gives no value.
    if (!index || *index >= static_cast<std::int64_t>(kEnumNameCount)) return std::nullopt;
    return TaggedValue{*index};
}

}  // namespace

EditorLayout SetupEditor(DisplayKind kind, std::uint8_t rights, AccessLevel level) {
    // Every control but the read-only flag needs write rights at this level. A text gets no spin
    // button, and Program also needs the nonvolatile right.
    const bool writable = IsWritableAt(rights, level);
    return {writable && kind != DisplayKind::Text, writable && (rights & rights::Nonvolatile) != 0, writable,
            kind == DisplayKind::Enumeration};
}

std::optional<TaggedValue> SteppedValue(const MenuItemType& item, int delta) {
    if (item.displayKind == DisplayKind::Text) return std::nullopt;
    const TaggedValue value = item.Value();
    TaggedValue stepped;
    if (item.type == DataType::Float) {
        // A float register may hold NaN; a step from it has no number to go to.
        const double real = ToReal(value);
        if (std::isnan(real)) return std::nullopt;
        stepped = real + delta;
    } else {
        const std::int64_t raw = ToInteger(value);
        // Saturate: a register without limits must not wrap round.
        constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
        constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
        // With raw at kMax - 1 and delta 5, raw exceeds kMax - delta, so the result is kMax
        // instead of an overflow.
        if (delta > 0 && raw > kMax - delta) stepped = kMax;
        else if (delta < 0 && raw < kMin - delta) stepped = kMin;
        else stepped = raw + delta;
    }
    // The step is clamped to the item's limits only after saturation.
    return Clamp(item, stepped);
}

int WheelSteps::Take(int delta) {
    // The remainder stays. Two messages of 60 give 0, then 1. One message of 240 gives 1 and
    // leaves 120, which the next message turns into another step even with delta 0.
    accumulated_ += delta;
    if (accumulated_ >= kNotch) {
        accumulated_ -= kNotch;
        return 1;
    }
    if (accumulated_ <= -kNotch) {
        accumulated_ += kNotch;
        return -1;
    }
    return 0;
}

EditorEntry EntryFromEditor(const MenuItemType& item, std::string_view text, bool evenWhenSame) {
    using Outcome = EditorEntry::Outcome;
    std::optional<TaggedValue> typed;
    switch (item.displayKind) {
        case DisplayKind::Integer:
        case DisplayKind::Scaled:
        case DisplayKind::Float:
        case DisplayKind::Group: typed = ValueFromText(item, text); break;
        case DisplayKind::Enumeration: typed = EnumerationEntry(item, text); break;
        case DisplayKind::Text:
            // What the register keeps of it: its first characters, each one it can hold.
            if (item.type == DataType::Str8) return {Outcome::Write, TextFromDevice(TextToDevice(text, kStr8Size))};
            return {Outcome::Write, TaggedValue{std::string(text)}};
        case DisplayKind::None: return {Outcome::Unchanged, item.Value()};
    }
    if (!typed) return {Outcome::NotANumber, {}};
    const TaggedValue limited = Clamp(item, *typed);
    const TaggedValue value = AsRegisterValue(item, limited);
    // limited compares before the integer conversion, so rounding alone does not set it. With a
    // maximum of 100, typing 150 gives 100 with limited set.
    const bool beyond = limited != *typed;
    const TaggedValue current = item.Value();
    if (evenWhenSame || CompareNumbers(value, current) != 0) return {Outcome::Write, value, beyond};
    // Unchanged carries the item's current value, not the converted one, and still reports
    // limited.
    return {Outcome::Unchanged, current, beyond};
}

}  // namespace tessaline
