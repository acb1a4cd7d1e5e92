// What the value editor does with the current item, apart from its controls: which
// controls it offers, a step of the spin button or the wheel, and a typed value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/MenuItemType.h"
#include "app/settings/AccessLevel.h"

namespace tessaline {

struct EditorLayout {
    bool spinVisible = false;
    bool programVisible = false;  // "Program": writable and kept in nonvolatile memory
    bool editEnabled = false;
    bool editReadOnly = false;  // an enumeration is stepped, not typed
};

EditorLayout SetupEditor(DisplayKind kind, std::uint8_t rights, AccessLevel level);

// The raw value after delta steps, limited to the item's range: a step moves a
// scaled value by one unit of its last decimal place, an enumeration to the next
// name. nullopt for a text, which has no steps, and for a float holding NaN.
std::optional<TaggedValue> SteppedValue(const MenuItemType& item, int delta);

// Collects wheel deltas; a full notch (120) or more gives one step.
class WheelSteps {
public:
    static constexpr int kNotch = 120;
    // +1, -1 or 0 steps for a message; at most one step per message.
    int Take(int delta);
    int Pending() const { return accumulated_; }

private:
    int accumulated_ = 0;
};

// What a typed text makes of the item's value.
struct EditorEntry {
    enum class Outcome {
        Write,      // value becomes the item's and is written
        Unchanged,  // nothing is written; value is the item's, as it stays
        NotANumber  // the text gives no value: report it, change nothing
    };
    Outcome outcome = Outcome::Unchanged;
    TaggedValue value;
    bool limited = false;  // the number or index typed lay beyond the item's limits
};

// A number is scaled and limited (a register of an integer type takes the rounded
// whole number); an enumeration takes one of its names or an index, limited too; a
// text what the register keeps of it. A number or an enumeration is written when it
// differs from the item's value or evenWhenSame is set ("Program", a tool); a text always.
EditorEntry EntryFromEditor(const MenuItemType& item, std::string_view text, bool evenWhenSame);

}  // namespace tessaline
