/*
 * Checks the path from text a user types to a value an item can hold, along with the numeric
 * helpers used on the way. ValueFromText relies on fields that ParsePrintFormat derives from the
 * item's print format, so each case parses the format first. An accepted number is multiplied by
 * the scale and returned as a double, while str8 text is kept as typed. Clamp limits numeric
 * values to the item's minimum and maximum, CompareNumbers and ToInteger define how integers and
 * doubles meet, and the Parse functions read integer, hexadecimal and single-precision texts.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "app/menus/PrintFormat.h"
#include "app/menus/ValueConvert.h"
#include "app/menus/ValueEntry.h"

namespace tessaline {
namespace {

TEST(ValueFromText, DecimalNumberTimesScaleAsAFloat) {
    // 1.25 under %.2f on u16 has scale 100 and gives 125.0, and .5 under %.1f on s16 gives 5.0;
    // under [A,B] the text 1 is taken as a number, not a name. Only decimal text with an optional
    // sign and surrounding spaces is accepted. A number made infinite by the scale, such as 1e300
    // times 1e9, is refused like inf and nan.
    const struct {
        std::string format;
        DataType type;
        std::string text;
        std::optional<TaggedValue> value;
    } cases[] = {
        {"%.2f V", DataType::U16, "1.25", TaggedValue{125.0}},
        {"%d", DataType::U16, "42", TaggedValue{42.0}},
        {"%d", DataType::S16, " -7 ", TaggedValue{-7.0}},
        {"%d", DataType::S16, "+7", TaggedValue{7.0}},
        {"%.1f", DataType::Float, "1e3", TaggedValue{1000.0}},
        {"%.1f", DataType::S16, ".5", TaggedValue{5.0}},
        {"[A,B]", DataType::U8, "1", TaggedValue{1.0}},
        {"%s", DataType::Str8, "12,5", TaggedValue{std::string("12,5")}},
        // Conversion errors.
        {"%d", DataType::U16, "1,25", std::nullopt},
        {"%d", DataType::U16, "", std::nullopt},
        {"%d", DataType::U16, "abc", std::nullopt},
        {"%d", DataType::U16, "12abc", std::nullopt},
        {"%d", DataType::U16, "0x10", std::nullopt},
        // Nothing that is not a finite number, however it is spelt or reached.
        {"%d", DataType::U16, "inf", std::nullopt},
        {"%d", DataType::U16, "-infinity", std::nullopt},
        {"%d", DataType::U16, "nan", std::nullopt},
        {"%d", DataType::U16, "-nan", std::nullopt},
        {"%.1f", DataType::Float, "NAN", std::nullopt},
        {"%d", DataType::U16, "1e999", std::nullopt},
        {"%.9f", DataType::S32, "1e300", std::nullopt},
        {"%.1f", DataType::S16, "-1.7e308", std::nullopt},
        {"%d", DataType::U16, "+-1", std::nullopt},
        {"%d", DataType::U16, "1 000", std::nullopt},
    };
    for (const auto& c : cases) {
        MenuItemType item;
        item.printFormat = c.format;
        item.type = c.type;
        // ParsePrintFormat must run before ValueFromText, since the scale and kind come from it.
        ParsePrintFormat(item);
        EXPECT_EQ(ValueFromText(item, c.text), c.value) << c.format << " / " << c.text;
    }
}

TEST(Clamp, NumericAcrossIntegersAndFloats) {
    MenuItemType item;
    // With these integer limits, an out-of-range value is replaced by the limit itself in its
    // integer form, while an in-range value keeps its own form, so 100.0 stays a double.
    item.minValue = std::int64_t{-10};
    item.maxValue = std::int64_t{100};
    const struct {
        TaggedValue value;
        TaggedValue clamped;
    } cases[] = {
        {100.5, std::int64_t{100}},
        {std::int64_t{101}, std::int64_t{100}},
        {-10.0001, std::int64_t{-10}},
        {std::int64_t{-11}, std::int64_t{-10}},
        {100.0, 100.0},
        {std::int64_t{50}, std::int64_t{50}},
        {std::string("999"), std::string("999")},
        {TaggedValue{}, TaggedValue{}},
    };
    // Text and empty values pass through unclamped; ToText labels any failure.
    for (const auto& c : cases) EXPECT_EQ(Clamp(item, c.value), c.clamped) << ToText(c.value);

    // With double limits, integer 2 becomes the double 1.5, while an integer inside the range
    // stays an integer.
    item.minValue = 0.5;
    item.maxValue = 1.5;
    EXPECT_EQ(Clamp(item, std::int64_t{2}), TaggedValue{1.5});
    EXPECT_EQ(Clamp(item, std::int64_t{0}), TaggedValue{0.5});
    EXPECT_EQ(Clamp(item, std::int64_t{1}), TaggedValue{std::int64_t{1}});
}

// Each limit applies only when it is a number: text limits are ignored and an empty minimum leaves
// -5 alone, while the integer maximum 3 still clamps 5.0.
TEST(Clamp, LimitsThatAreNoNumbersDoNotLimit) {
    MenuItemType item;
    item.type = DataType::Str8;
    item.minValue = std::string("AAAA");
    item.maxValue = std::string("ZZZZ");
    EXPECT_EQ(Clamp(item, 5.0), TaggedValue{5.0});
    item.minValue = TaggedValue{};
    item.maxValue = std::int64_t{3};
    EXPECT_EQ(Clamp(item, -5.0), TaggedValue{-5.0});
    EXPECT_EQ(Clamp(item, 5.0), TaggedValue{std::int64_t{3}});
}

// Two integers compare exactly, so 2^53 + 1 is greater than 2^53. An integer and a double compare
// by value, so 2 equals 2.0. A NaN, a text or an empty value is unordered.
TEST(ValueConvert, CompareNumbersExactlyForIntegersAndNotAtAllForOthers) {
    using std::partial_ordering;
    const struct {
        TaggedValue a;
        TaggedValue b;
        partial_ordering order;
    } cases[] = {
        // Beyond 2^53 two integers still differ; as reals they would be equal.
        {std::int64_t{9007199254740993}, std::int64_t{9007199254740992}, partial_ordering::greater},
        {std::int64_t{2}, 2.0, partial_ordering::equivalent},
        {1.5, std::int64_t{2}, partial_ordering::less},
        {std::nan(""), 1.0, partial_ordering::unordered},
        {std::string("1"), std::int64_t{1}, partial_ordering::unordered},
        {TaggedValue{}, std::int64_t{0}, partial_ordering::unordered},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareNumbers(c.a, c.b), c.order) << ToText(c.a) << " / " << ToText(c.b);
}

// Halves round to even (2.5 to 2, -3.5 to -4), text is parsed first (2.5 gives 2), empty values,
// unparsable text and NaN give 0, and out-of-range doubles saturate at the int64 limits.
TEST(ValueConvert, IntegersRoundHalvesToEven) {
    const struct {
        TaggedValue value;
        std::int64_t integer;
    } cases[] = {
        {0.5, 0},           {1.5, 2},         {2.5, 2},       {-2.5, -2},         {-3.5, -4},
        {1234.6, 1235},     {TaggedValue{}, 0}, {std::string("2.5"), 2}, {std::string("x"), 0},
        {1e300, INT64_MAX}, {-1e300, INT64_MIN}, {std::nan(""), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ToInteger(c.value), c.integer) << ToText(c.value);
}

TEST(ValueConvert, TextsOfValues) {
    // Doubles print in shortest form, so 0.1 is 0.1 and not a long expansion.
    EXPECT_EQ(ToText(TaggedValue{}), "");
    EXPECT_EQ(ToText(std::int64_t{-12}), "-12");
    EXPECT_EQ(ToText(-0.5), "-0.5");
    EXPECT_EQ(ToText(0.1), "0.1");
    EXPECT_EQ(ToText(std::string("abc")), "abc");
}

TEST(NumberTexts, IntegersHexadecimalAndSingles) {
    using Integer = std::optional<std::int64_t>;
    // ParseInteger allows surrounding whitespace and one sign, and covers the whole int64 range;
    // one past the maximum, a fraction, a prefix or an inner space is refused.
    EXPECT_EQ(ParseInteger(" +12\t"), Integer(12));
    EXPECT_EQ(ParseInteger("-9223372036854775808"), Integer(INT64_MIN));
    for (const char* refused : {"", "1.0", "9223372036854775808", "0x10", "+-1", "1 2", "$10"}) {
        EXPECT_EQ(ParseInteger(refused), std::nullopt) << refused;
    }
    // ParseHexadecimal takes at most 16 digits without a prefix or sign and keeps the 64-bit
    // pattern, so sixteen F digits give -1.
    EXPECT_EQ(ParseHexadecimal(" ff "), Integer(255));
    EXPECT_EQ(ParseHexadecimal("FFFFFFFFFFFFFFFF"), Integer(-1));
    for (const char* refused : {"", "-1", "10000000000000000", "0x10", "FG"}) {
        EXPECT_EQ(ParseHexadecimal(refused), std::nullopt) << refused;
    }
    // Rounded to the nearest single: the largest one written with 15 digits is still it.
    EXPECT_EQ(ParseSingle("3.40282346638529e+38"), std::optional<float>(FLT_MAX));
    EXPECT_EQ(ParseSingle("0.1"), std::optional<float>(0.1f));
    // Unlike ValueFromText, ParseSingle accepts infinity and NaN; only a finite text beyond the
    // float range, such as 3.5e38, or a malformed text is refused.
    EXPECT_EQ(ParseSingle("-inf"), std::optional<float>(-HUGE_VALF));
    EXPECT_TRUE(std::isnan(ParseSingle("nan").value_or(0.0f)));
    for (const char* refused : {"", "3.5e38", "1,5", "abc"}) EXPECT_EQ(ParseSingle(refused), std::nullopt) << refused;
}

}  // namespace
}  // namespace tessaline
