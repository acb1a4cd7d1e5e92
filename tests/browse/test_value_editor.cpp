/*
 * Checks the editing helpers behind a selected item. SetupEditor picks which controls an item's
 * rights offer at a level. SteppedValue and WheelSteps turn spin clicks and wheel movement into
 * one-unit steps. EntryFromEditor turns typed text into a value held within the limits and decides
 * whether it is written. InformationRows fills the item information table. Every item comes from
 * MakeItem, so the fields a case leaves out keep its defaults: U16, limits 0 to 1000, "%d".
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "MakeItem.h"
#include "app/browse/ItemInformation.h"
#include "app/browse/ValueEditor.h"
#include "app/menus/ValueText.h"

namespace tessaline {
namespace {

using testing::ItemFields;
using testing::MakeItem;
using Outcome = EditorEntry::Outcome;

TEST(SetupEditor, OffersWhatTheLevelMayWrite) {
    // The expected controls for a display kind, rights byte and level: spin buttons, the Program
    // button, an enabled edit field, and whether that field is read-only.
    const struct {
        DisplayKind kind;
        std::uint8_t rights;
        AccessLevel level;
        bool spin, program, enabled, readOnly;
    } cases[] = {
        {DisplayKind::Integer, 0x0C, AccessLevel::User, true, false, true, false},
        {DisplayKind::Integer, 0x4C, AccessLevel::User, true, true, true, false},
        {DisplayKind::Integer, 0x4B, AccessLevel::User, false, false, false, false},  // read only at User
        {DisplayKind::Integer, 0x41, AccessLevel::Service, true, true, true, false},
        {DisplayKind::Integer, 0x0F, AccessLevel::Advanced, false, false, false, false},
        {DisplayKind::Scaled, 0x10, AccessLevel::Advanced, true, false, true, false},
        {DisplayKind::Enumeration, 0x04, AccessLevel::User, true, false, true, true},
        {DisplayKind::Enumeration, 0x08, AccessLevel::User, false, false, false, true},
        {DisplayKind::Text, 0x44, AccessLevel::User, false, true, true, false},
    };
    // The first two rows differ only by 0x40, and only in offering Program. An enumeration is
    // edited through the spin with its field read-only, and a text item gets no spin at all.
    for (const auto& c : cases) {
        const EditorLayout layout = SetupEditor(c.kind, c.rights, c.level);
        EXPECT_EQ(layout.spinVisible, c.spin) << int(c.rights);
        EXPECT_EQ(layout.programVisible, c.program) << int(c.rights);
        EXPECT_EQ(layout.editEnabled, c.enabled) << int(c.rights);
        EXPECT_EQ(layout.editReadOnly, c.readOnly) << int(c.rights);
    }
}

TEST(SteppedValue, OneRawUnitWithinTheLimits) {
    // Each case steps the raw value by delta and prints the result. "%.2f V" shows raw 125 as
    // 1.25, so one step up gives 126, shown as "1.26". Index 1 of [Off,On,Auto] steps to "Auto".
    // The float -1.0 minus 1 is held at its minimum, -1.5.
    const struct {
        ItemFields fields;
        int delta;
        std::string shown;
    } cases[] = {
        {{.printFormat = "%d", .value = std::int64_t{5}}, +1, "6"},
        {{.printFormat = "%d", .value = std::int64_t{0}}, -1, "0"},  // below the minimum stays at it
        {{.printFormat = "%d", .value = std::int64_t{1000}}, +1, "1000"},
        {{.printFormat = "%.2f V", .value = std::int64_t{125}}, +1, "1.26"},
        {{.printFormat = "[Off,On,Auto]", .maxValue = std::int64_t{2}, .value = std::int64_t{1}}, +1, "Auto"},
        {{.type = DataType::Float, .printFormat = "%.1f", .minValue = -1.5, .maxValue = 10.0, .value = -1.0}, -1, "-1.5"},
        {{.type = DataType::S16, .printFormat = "%d", .minValue = std::monostate{}, .maxValue = std::monostate{},
          .value = std::monostate{}},
         -1, "-1"},  // never read: steps from 0
    };
    for (const auto& c : cases) {
        const auto item = MakeItem(c.fields);
        const auto stepped = SteppedValue(*item, c.delta);
        ASSERT_TRUE(stepped.has_value()) << c.fields.printFormat;
        EXPECT_EQ(ValueText(*item, *stepped), c.shown) << c.fields.printFormat;
    }
    // A string register has no step, and a NaN value gives none either.
    const auto text = MakeItem({.type = DataType::Str8, .printFormat = "%s", .value = std::string("abc")});
    EXPECT_EQ(SteppedValue(*text, +1), std::nullopt);
    const auto nan = MakeItem({.type = DataType::Float, .printFormat = "%.1f", .minValue = -1.5, .maxValue = 10.0,
                               .value = std::nan("")});
    EXPECT_EQ(SteppedValue(*nan, +1), std::nullopt) << "NaN is never written back";
}

TEST(WheelSteps, ANotchMakesOneStepAndTheRestWaits) {
    // A notch is 120. Each Take adds to what is waiting and hands out at most one step. Taking 240
    // gives 1 and keeps 120. Adding 40 makes 160, which gives 1 and keeps 40. Adding -100 makes
    // -60, which gives 0. Adding -60 more makes -120, which gives -1 and leaves 0.
    WheelSteps wheel;
    EXPECT_EQ(wheel.Take(240), 1);
    EXPECT_EQ(wheel.Pending(), 120);
    EXPECT_EQ(wheel.Take(40), 1);
    EXPECT_EQ(wheel.Pending(), 40);
    EXPECT_EQ(wheel.Take(-100), 0);
    EXPECT_EQ(wheel.Take(-60), -1);
    EXPECT_EQ(wheel.Pending(), 0);
}

// Some traced cases. With "%.2f V", "1.3" reads as raw 130. On a whole-number register, "5.4"
// reads as 5 and is Unchanged. For an enumeration, "7", past the maximum, becomes 1 and is
// limited, while "-1" and an unknown name are not a number. A str8 keeps only its first eight
// characters.
TEST(EntryFromEditor, TypedValuesAreReadLimitedAndWrittenWhenNew) {
    const ItemFields offOn{.printFormat = "[Off,On]", .maxValue = std::int64_t{1}, .value = std::int64_t{1}};
    // Each case gives the item, the typed text and evenWhenSame, then the expected outcome, the
    // value, and whether the value was pulled into the limits.
    const struct {
        ItemFields fields;
        std::string text;
        bool evenWhenSame;
        Outcome outcome;
        TaggedValue value;
        bool limited;
    } cases[] = {
        {{.value = std::int64_t{5}}, "1500", false, Outcome::Write, std::int64_t{1000}, true},  // above the maximum
        {{.minValue = std::int64_t{10}, .value = std::int64_t{50}}, "-3", false, Outcome::Write, std::int64_t{10}, true},
        {{.value = std::int64_t{5}}, "5", false, Outcome::Unchanged, std::int64_t{5}, false},
        {{.value = std::int64_t{5}}, "5", true, Outcome::Write, std::int64_t{5}, false},  // "Program" writes it anyway
        // ...but within the limits, as Enter does
        {{.value = std::int64_t{5}}, "1500", true, Outcome::Write, std::int64_t{1000}, true},
        {{.minValue = std::int64_t{10}, .value = std::int64_t{50}}, "-3", true, Outcome::Write, std::int64_t{10}, true},
        {{.type = DataType::Float, .printFormat = "%.2f", .minValue = 0.0, .maxValue = 2.0, .value = 1.0}, "7", true,
         Outcome::Write, 2.0, true},
        {{.value = std::int64_t{5}}, "5.4", false, Outcome::Unchanged, std::int64_t{5}, false},  // a whole register: 5
        {{.printFormat = "%.2f V", .value = std::int64_t{125}}, "1.3", false, Outcome::Write, std::int64_t{130}, false},
        {{.type = DataType::Float, .printFormat = "%.2f", .minValue = 0.0, .maxValue = 2.0, .value = 1.0}, "1.25",
         false, Outcome::Write, 1.25, false},
        {{.value = std::int64_t{5}}, "1,5", false, Outcome::NotANumber, {}, false},
        {{.type = DataType::Float, .printFormat = "%.2f", .minValue = std::monostate{}, .maxValue = std::monostate{}},
         "inf", true, Outcome::NotANumber, {}, false},
        // An enumeration takes a name or an index, within its limits.
        {offOn, "On", false, Outcome::Unchanged, std::int64_t{1}, false},
        {offOn, "On", true, Outcome::Write, std::int64_t{1}, false},
        {offOn, "Off", false, Outcome::Write, std::int64_t{0}, false},
        {offOn, "0", false, Outcome::Write, std::int64_t{0}, false},
        {offOn, "7", true, Outcome::Write, std::int64_t{1}, true},
        {offOn, "Auto", true, Outcome::NotANumber, {}, false},
        {offOn, "-1", true, Outcome::NotANumber, {}, false},
        {{.type = DataType::Str8, .printFormat = "%s", .value = std::string("old")}, "new", false, Outcome::Write,
         std::string("new"), false},
        // What a str8 register keeps: eight characters, each one it can hold.
        {{.type = DataType::Str8, .printFormat = "%s"}, "ABCDEFGHIJ", false, Outcome::Write, std::string("ABCDEFGH"),
         false},
        {{.type = DataType::Str8, .printFormat = "%s"}, "\xC3\xA9t\xE2\x82\xAC", true, Outcome::Write,
         std::string("\xC3\xA9t?"), false},
    };
    for (const auto& c : cases) {
        const auto item = MakeItem(c.fields);
        const EditorEntry entry = EntryFromEditor(*item, c.text, c.evenWhenSame);
        EXPECT_EQ(entry.outcome, c.outcome) << c.fields.printFormat << " / " << c.text;
        // Value and limited are checked only for text that was read as a value.
        if (c.outcome != Outcome::NotANumber) {
            EXPECT_EQ(entry.value, c.value) << c.fields.printFormat << " / " << c.text;
            EXPECT_EQ(entry.limited, c.limited) << c.fields.printFormat << " / " << c.text;
        }
    }
}

TEST(InformationRows, LabelsAlwaysAndTheItemsDataWhenThereIsOne) {
    // Without an item, every row still has its label. The first row's value is the column title
    // "Value", and the rest are empty.
    const auto empty = InformationRows(nullptr);
    const char* labels[] = {"Parameter",     "Short name", "Minimum value", "Maximum value",
                            "Type",          "RegID",      "Print format",  "Permissions"};
    for (std::size_t row = 0; row < kInformationRows; ++row) EXPECT_EQ(empty[row].label, labels[row]);
    EXPECT_EQ(empty[0].value, "Value");
    EXPECT_EQ(empty[1].value, "");

    // The limits pass through the print format as displayed values: with "%.1f bar", raw -5 and
    // 250 read as -0.5 and 25.0.
    auto item = MakeItem({.rights = 0x7C, .printFormat = "%.1f bar", .minValue = std::int64_t{-5},
                          .maxValue = std::int64_t{250}});
    // MakeItem doesn't set these two fields, so they are filled in here.
    item->shortName = "PRS";
    item->regId = 42;
    const auto rows = InformationRows(item.get());
    const char* values[] = {"Value", "PRS", "-0.5", "25.0", "unsigned 16-bit", "42", "%.1f bar", "AU,NV"};
    for (std::size_t row = 0; row < kInformationRows; ++row) EXPECT_EQ(rows[row].value, values[row]) << row;
}

}  // namespace
}  // namespace tessaline
