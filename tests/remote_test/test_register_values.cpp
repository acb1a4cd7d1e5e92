// What the remote-control library makes of the values a caller gives and takes:
// the display forms the bench tests do not reach.
#include <gtest/gtest.h>

#include <cmath>

#include "MakeItem.h"
#include "RegisterValues.h"
#include "farrowmede.h"

namespace farrowmede {
namespace {

using tessaline::DataType;
using tessaline::TaggedValue;
using tessaline::testing::ItemFields;
using tessaline::testing::MakeItem;

// Each case builds an item from its fields and passes its text to CheckWrite with the third
// argument false. The stored value is compared only when the expected code is FM_OK, so failing
// cases leave raw empty. Under "%04x" the text "1A" reads as hex and gives 26. Under "%.1f" the
// shown number is a tenth of the stored one, so "-0.25" becomes -2.5, and halving to even makes
// that -2.
TEST(RegisterValues, TextsAreReadInTheFormTheWorkbenchShows) {
    // what labels the case in failure output; fields build the item; text is what the caller
    // types; code and raw are the expected check result and stored value.
    const struct {
        const char* what;
        ItemFields fields;
        const char* text;
        int code;
        TaggedValue raw;
    } cases[] = {
        {"hex digits under %x", {.type = DataType::U16, .printFormat = "%04x", .maxValue = std::int64_t{0xFFFF}},
         "1A", FM_OK, std::int64_t{26}},
        {"decimal is no hex", {.type = DataType::U16, .printFormat = "%x", .maxValue = std::int64_t{0xFFFF}},
         "1.5", FM_NOT_ALLOWED_VALUE, {}},
        {"scaled, halves to even", {.type = DataType::S16, .printFormat = "%.1f", .minValue = std::int64_t{-100}},
         "-0.25", FM_OK, std::int64_t{-2}},
        {"beyond the type's range though the limits allow it",
         {.type = DataType::U8, .printFormat = "%d", .maxValue = std::int64_t{4000}}, "256", FM_ABOVE_UPPER_LIMIT,
         {}},
        {"a float's limits", {.type = DataType::Float, .printFormat = "%.2f", .minValue = 0.5, .maxValue = 2.0},
         "0.25", FM_BELOW_BOTTOM_LIMIT, {}},
        {"an empty name the format gives is shown, so taken", {.type = DataType::U8, .printFormat = "[Off,,On]"}, "",
         FM_OK, std::int64_t{1}},
        {"an empty text is no name of [Off,On]", {.type = DataType::U8, .printFormat = "[Off,On]"}, "",
         FM_NOT_ALLOWED_VALUE, {}},
        {"text of eight characters", {.type = DataType::Str8, .printFormat = "%s"}, "ABCDEFGH", FM_OK,
         std::string("ABCDEFGH")},
        {"eight characters of two bytes each", {.type = DataType::Str8, .printFormat = "%s"},
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", FM_OK,
         std::string("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9")},
        {"nine characters", {.type = DataType::Str8, .printFormat = "%s"}, "\xC3\xA9" "ABCDEFGH",
         FM_NOT_ALLOWED_VALUE, {}},
        {"read at every level, written at none", {.rights = 0x2A}, "1", FM_READ_ONLY, {}},
    };
    // A fresh item per case, so no case depends on another's writes or state.
    for (const auto& c : cases) {
        const auto item = MakeItem(c.fields);
        const WriteCheck check = CheckWrite(*item, std::string_view(c.text), false);
        EXPECT_EQ(check.code, c.code) << c.what;
        // The value of a refused write is not checked, since these cases leave raw empty.
        if (c.code == FM_OK) {
            EXPECT_EQ(check.value, c.raw) << c.what;
        }
    }
}

// Comparisons with NaN are all false, so a limit check alone lets it through.
TEST(RegisterValues, NothingButFiniteNumbersIsWritten) {
    // The third item has empty limits, so only a finiteness check can refuse these inputs. The U16
    // item is scaled by "%.1f", so a number is multiplied before it is stored.
    const ItemFields limited[] = {
        {.type = DataType::Float, .printFormat = "%.2f", .minValue = 0.1, .maxValue = 60.0},
        {.type = DataType::U16, .printFormat = "%.1f", .minValue = std::int64_t{1}, .maxValue = std::int64_t{600}},
        {.type = DataType::Float, .printFormat = "%.2f", .minValue = TaggedValue{}, .maxValue = TaggedValue{}},
    };
    for (const ItemFields& fields : limited) {
        const auto item = MakeItem(fields);
        // "3.5e38" is finite as text but lies past the largest float, so it stands for an overflow
        // that becomes infinity once narrowed. Every form must give FM_NOT_ALLOWED_VALUE rather
        // than a limit code.
        for (const char* text : {"nan", "-nan", "NaN", "inf", "-inf", "infinity", "3.5e38"}) {
            EXPECT_EQ(CheckWrite(*item, std::string_view(text), false).code, FM_NOT_ALLOWED_VALUE)
                << fields.printFormat << " = " << text;
        }
        // The same refusal must hold when the number comes as a double rather than as text. 1e300
        // is finite as a double but too large for a float.
        for (const double number : {std::nan(""), -std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
            EXPECT_EQ(CheckWrite(*item, number, false).code, FM_NOT_ALLOWED_VALUE)
                << fields.printFormat << " = " << number;
        }
    }
    // A Str8 item stores text, so a number is written as its text form.
    const auto text = MakeItem({.type = DataType::Str8, .printFormat = "%s"});
    // NaN has no shown form that could be stored.
    EXPECT_EQ(CheckWrite(*text, NAN, false).code, FM_NOT_ALLOWED_VALUE) << "no \"nan\" text either";
    // The text "nan" is only eight-or-fewer characters like any other.
    EXPECT_EQ(CheckWrite(*text, std::string_view("nan"), false).code, FM_OK) << "a text may say so";
}

TEST(RegisterValues, NumbersAreTheShownNumber) {
    // The " V" after the format does not stop the scaling: "%.2f" still means hundredths.
    const auto scaled = MakeItem({.type = DataType::U16, .printFormat = "%.2f V", .maxValue = std::int64_t{3000}});
    // Here 12.34 becomes 1234, and ShownNumber below turns 1234 back into 12.34.
    EXPECT_EQ(CheckWrite(*scaled, 12.34, false).value, TaggedValue(std::int64_t{1234}));
    EXPECT_EQ(CheckWrite(*scaled, NAN, false).code, FM_NOT_ALLOWED_VALUE);
    EXPECT_EQ(CheckWrite(*scaled, 1e300, false).code, FM_NOT_ALLOWED_VALUE);
    EXPECT_EQ(ShownNumber(*scaled, std::int64_t{1234}), 12.34);

    const auto text = MakeItem({.type = DataType::Str8, .printFormat = "%s"});
    // 2.5 is stored as the text "2.5".
    EXPECT_EQ(CheckWrite(*text, 2.5, false).value, TaggedValue(std::string("2.5")));
    // 123456789 prints as nine characters, one more than Str8 takes.
    EXPECT_EQ(CheckWrite(*text, 123456789.0, false).code, FM_NOT_ALLOWED_VALUE) << "nine characters";
    EXPECT_EQ(ShownNumber(*text, std::string("12")), 12.0);
    // ShownNumber gives nullopt for text that does not read as a number.
    EXPECT_EQ(ShownNumber(*text, std::string("P-10042")), std::nullopt);

    // The read-only refusal comes before the nonvolatile check, so it is the code returned.
    EXPECT_EQ(CheckWrite(*MakeItem({.rights = 0x0A}), 1.0, true).code, FM_READ_ONLY) << "read-only is said first";
    const auto nv = MakeItem({.rights = 0x7F});
    EXPECT_EQ(CheckWrite(*nv, 5.0, true).code, FM_OK);
    // An item built from default fields passes the write check but not the nonvolatile one.
    EXPECT_EQ(CheckWrite(*MakeItem({}), 5.0, true).code, FM_NOT_NONVOLATILE);
}

}  // namespace
}  // namespace farrowmede
