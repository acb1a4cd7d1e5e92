/*
 * Checks how an item's print format becomes display settings and how ValueText renders a value
 * with them. ParsePrintFormat reads printFormat and type and fills displayKind, formatPrefix,
 * scale, unit and enumNames, starting afresh on each call. ValueText formats only the directive in
 * formatPrefix: it divides scaled integers by the scale, picks enumeration names by rounded index,
 * and pads or cuts strings. Formats come from the device, so the tests also check that unusual
 * directives yield the empty text, that output is bounded, and that widths, precisions and caps
 * count UTF-8 characters.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/menus/FormatDirective.h"
#include "app/menus/PrintFormat.h"
#include "app/menus/ValueText.h"

namespace tessaline {
namespace {

// Format and type go in before parsing, because the derived kind depends on both: %.3f is Scaled
// on an integer type but None on str8.
void Prepare(MenuItemType& item, const std::string& format, DataType type) {
    item.printFormat = format;
    item.type = type;
    ParsePrintFormat(item);
}

struct DeriveCase {
    std::string format;
    DataType type;
    DisplayKind kind;
    std::string prefix;
    std::int32_t scale;
    std::string unit;
};

TEST(ParsePrintFormat, DerivesKindPrefixScaleAndUnit) {
    // The scale is 10 to the power of the precision for f, e or g on an integer type, so %.9e on
    // s32 gives 1000000000, while %.0g and %5f give 1. On a Float item the kind is Float with
    // scale 1. The unit is the text after the conversion letter, with spaces and tabs trimmed. A
    // format that does not begin with the directive, or has no conversion letter, gives None with
    // an empty prefix and unit.
    const DeriveCase cases[] = {
        {"%d rpm", DataType::U16, DisplayKind::Integer, "%d", 1, "rpm"},
        {"%6.2f V", DataType::U16, DisplayKind::Scaled, "%6.2f", 100, "V"},
        {"%.1f", DataType::S16, DisplayKind::Scaled, "%.1f", 10, ""},
        {"%.9e", DataType::S32, DisplayKind::Scaled, "%.9e", 1000000000, ""},
        {"%.0g", DataType::U8, DisplayKind::Scaled, "%.0g", 1, ""},
        {"%5f", DataType::U8, DisplayKind::Scaled, "%5f", 1, ""},
        {"%.3f", DataType::Float, DisplayKind::Float, "%.3f", 1, ""},
        {"%.3f mA", DataType::Str8, DisplayKind::None, "%.3f", 1, "mA"},
        {"%s", DataType::Str8, DisplayKind::Text, "%s", 1, ""},
        {"%x", DataType::U16, DisplayKind::Integer, "%x", 1, ""},
        {"%u  \t kg  ", DataType::U32, DisplayKind::Integer, "%u", 1, "kg"},
        {"%d%", DataType::U8, DisplayKind::Integer, "%d", 1, "%"},
        {"%5.2", DataType::U16, DisplayKind::None, "", 1, ""},
        {"rpm %d", DataType::U16, DisplayKind::None, "", 1, ""},
        {"", DataType::U16, DisplayKind::None, "", 1, ""},
        // The letter search runs over the whole text: the prefix is what precedes it.
        {"%lld", DataType::U16, DisplayKind::Integer, "%lld", 1, ""},
        {"%  speed", DataType::U16, DisplayKind::Text, "%  s", 1, "peed"},
    };
    for (const auto& c : cases) {
        MenuItemType item;
        Prepare(item, c.format, c.type);
        EXPECT_EQ(item.displayKind, c.kind) << c.format;
        EXPECT_EQ(item.formatPrefix, c.prefix) << c.format;
        EXPECT_EQ(item.scale, c.scale) << c.format;
        EXPECT_EQ(item.unit, c.unit) << c.format;
    }
}

TEST(ParsePrintFormat, EnumerationNames) {
    MenuItemType item;
    // Names are split at the commas inside the brackets, and the unit stays empty.
    Prepare(item, "[Off,On,Auto]", DataType::U8);
    EXPECT_EQ(item.displayKind, DisplayKind::Enumeration);
    EXPECT_EQ(item.unit, "");
    EXPECT_EQ(item.enumNames, (std::vector<std::string>{"Off", "On", "Auto"}));

    // 41 names are written, but only the first kEnumNameCount are kept.
    std::string many = "[";
    for (int i = 0; i < 40; ++i) many += "n" + std::to_string(i) + ",";
    many += "last]";
    Prepare(item, many, DataType::U8);
    ASSERT_EQ(item.enumNames.size(), kEnumNameCount) << "33 names at most; the rest is lost";
    EXPECT_EQ(item.enumNames[32], "n32");

    // A lone bracket still makes an enumeration, with one empty name.
    Prepare(item, "[", DataType::U8);
    EXPECT_EQ(item.displayKind, DisplayKind::Enumeration);
    EXPECT_EQ(item.enumNames, std::vector<std::string>{""});
}

// Each call resets every derived field first, so the names and scale of earlier formats do not
// carry into the None result.
TEST(ParsePrintFormat, StartsFromTheInitialValuesEachTime) {
    MenuItemType item;
    Prepare(item, "[A,B]", DataType::U8);
    Prepare(item, "%.2f V", DataType::U16);
    Prepare(item, "junk", DataType::U16);
    EXPECT_EQ(item.displayKind, DisplayKind::None);
    EXPECT_EQ(item.scale, 1);
    EXPECT_EQ(item.formatPrefix, "");
    EXPECT_EQ(item.unit, "");
    EXPECT_TRUE(item.enumNames.empty());
}

TEST(PrintFormat, EnumerationIndexOfAName) {
    // Names match exactly and case-sensitively, and a duplicate resolves to its first index. An
    // empty name matches only where one is written between commas, and a number text is not
    // treated as an index.
    const struct {
        std::string format;
        std::string name;
        std::optional<std::size_t> index;
    } cases[] = {
        {"[Off,On,Auto]", "Auto", 2},
        {"[Very Low,Low]", "Low", 1},
        {"[Off,,On]", "", 1},
        {"[Off,On,Off]", "Off", 0},
        {"[Off,On]", "", std::nullopt},  // the names after the last one are empty but not given
        {"[Off,On]", "off", std::nullopt},
        {"[Off,On]", "Of", std::nullopt},
        {"[Off,On]", "1", std::nullopt},
    };
    for (const auto& c : cases) {
        MenuItemType item;
        Prepare(item, c.format, DataType::U8);
        EXPECT_EQ(EnumerationIndexOf(item, c.name), c.index) << c.format << " / " << c.name;
    }
}

TEST(PrintFormat, ShownInHexWhateverTheWidth) {
    // Only the conversion letter decides: flags and a width may precede x, while an x in the unit
    // or in an enumeration does not count.
    const struct {
        std::string format;
        bool hex;
    } cases[] = {{"%x", true}, {"%04x h", true}, {"%-8x", true}, {"%d", false}, {"[x,y]", false}, {"%s x", false}};
    for (const auto& c : cases) {
        MenuItemType item;
        Prepare(item, c.format, DataType::U16);
        EXPECT_EQ(ShownInHex(item), c.hex) << c.format;
    }
}

struct TextCase {
    std::string format;
    DataType type;
    TaggedValue value;
    std::string text;
};

TEST(ValueText, ByDisplayKind) {
    // Plain %f prints 1.5 without padding zeros, and %.1f on s16 divides -5 by scale 10. Values
    // are reduced to the type's width and signedness before %d or %u, so 0x18000 as s16 keeps
    // 0x8000 = -32768. Doubles round halves to even, and an enumeration index outside the names
    // gives empty text. An integer directive on a Float or str8 item gives empty text.
    const TextCase cases[] = {
        {"%f", DataType::Float, 1.5, "1.5"},
        {"%.2f", DataType::Float, 1.5, "1.50"},
        {"%f", DataType::Float, 0.1, "0.1"},
        {"%.1f", DataType::S16, std::int64_t{-5}, "-0.5"},
        {"%6.2f V", DataType::U16, std::int64_t{1234}, " 12.34"},
        {"%x", DataType::U16, std::int64_t{255}, "FF"},
        {"%04x", DataType::U16, std::int64_t{255}, "00FF"},
        {"%d", DataType::Float, 1.5, ""},
        {"%d", DataType::Str8, std::string("12"), ""},
        {"%u", DataType::U32, std::int64_t{4294967295LL}, "4294967295"},
        {"%d", DataType::U32, std::int64_t{4294967295LL}, "-1"},
        {"%d", DataType::S8, std::int64_t{255}, "-1"},
        {"%d", DataType::S16, std::int64_t{0x18000}, "-32768"},
        {"%d", DataType::U16, 2.5, "2"},
        {"%d", DataType::U16, 3.5, "4"},
        {"%-5d|", DataType::U8, std::int64_t{7}, "7    "},
        {"%d", DataType::U8, TaggedValue{}, "0"},
        {"[A,B]", DataType::U8, std::int64_t{1}, "B"},
        {"[A,B]", DataType::U8, std::int64_t{2}, ""},
        {"[A,B]", DataType::U8, std::int64_t{-1}, ""},
        {"[A,B]", DataType::U8, 0.4, "A"},
        {"%s", DataType::Str8, std::string("AB"), "AB"},
        {"%-4s", DataType::Str8, std::string("AB"), "AB  "},
        {"%s", DataType::Str8, std::int64_t{42}, "42"},
        {"%.1s", DataType::Str8, std::string("AB"), "A"},
        {"%s", DataType::Str8, TaggedValue{}, ""},
        {"%5.2", DataType::U16, std::int64_t{1}, ""},
        {"", DataType::U16, std::int64_t{1}, ""},
        {"%.3f", DataType::Str8, std::string("x"), ""},
    };
    for (const auto& c : cases) {
        MenuItemType item;
        Prepare(item, c.format, c.type);
        EXPECT_EQ(ValueText(item, c.value), c.text) << c.format;
    }
}

// Group and any value outside the listed kinds give the empty text.
TEST(ValueText, GroupAndUnknownKindsAreEmpty) {
    MenuItemType item;
    Prepare(item, "%d", DataType::U8);
    item.displayKind = DisplayKind::Group;
    EXPECT_EQ(ValueText(item, std::int64_t{1}), "");
    item.displayKind = static_cast<DisplayKind>(6);
    EXPECT_EQ(ValueText(item, std::int64_t{1}), "");
}

// A print format comes from the device. Whatever it holds, the text is either a
// plain directive's output or empty, and bounded.
TEST(ValueText, HostilePrintFormatsGiveTheEmptyText) {
    // These include %n, star widths and precisions, length modifiers, the flags +, space, # and ',
    // positional arguments, repeated flags or points, and widths or precisions of 100 or more,
    // whereas %99.99f below is still formatted.
    const std::string hostile[] = {
        "%n",      "%hn",     "%*d",    "%.*f",    "%999999d", "%100d",   "%.100f", "%lld",    "%%d",
        "%+d",     "% d",     "%#x",    "%'d",     "%1$d",     "%-*s",    "%ls",
        "%5.2.1f", "%-- 5d",  "%0100d", "%.999e",  "%-100s",   "%I64d",   "%zu",    "%jd",     "%qd",
    };
    for (const auto& format : hostile) {
        for (const DataType type : {DataType::U16, DataType::Float, DataType::Str8}) {
            MenuItemType item;
            Prepare(item, format, type);
            EXPECT_EQ(ValueText(item, std::int64_t{1}), "") << format;
            EXPECT_EQ(ValueText(item, std::string("abc")), "") << format;
        }
    }
}

TEST(ValueText, NothingButTheDirectiveIsFormatted) {
    MenuItemType item;
    // The unit is never part of the text, whatever it holds.
    Prepare(item, "%d %n %s %*d", DataType::U16);
    EXPECT_EQ(ValueText(item, std::int64_t{5}), "5");
    EXPECT_EQ(item.unit, "%n %s %*d");
    // A trailing percent sign is the unit as well.
    Prepare(item, "%d%", DataType::U16);
    EXPECT_EQ(ValueText(item, std::int64_t{5}), "5");
    // A percent sign with nothing after it has no directive.
    Prepare(item, "%", DataType::U16);
    EXPECT_EQ(ValueText(item, std::int64_t{5}), "");
}

TEST(ValueText, OutputStaysBounded) {
    MenuItemType item;
    // The largest width and precision still accepted; 3.0e38 is printed in full, not in exponent
    // form.
    Prepare(item, "%99.99f", DataType::Float);
    const std::string huge = ValueText(item, 3.0e38);
    EXPECT_EQ(huge.size(), 139u) << "39 integer digits, point, 99 decimals";
    EXPECT_EQ(huge.substr(huge.size() - 3), "000");

    Prepare(item, "%s", DataType::Str8);
    const std::string longText(100000, 'x');
    // A string value is capped at FormatDirective::kMaxText characters, whatever its length.
    EXPECT_EQ(ValueText(item, longText).size(), 255u);

    // A very long print format is no directive at all.
    Prepare(item, "%" + std::string(5000, '9') + "d", DataType::U16);
    EXPECT_EQ(ValueText(item, std::int64_t{1}), "");
}

// Device texts arrive as single bytes and are kept as UTF-8, where a character may
// take two bytes: names, precisions, widths and the length cap count characters.
TEST(ValueText, CutsAndPadsByCharacters) {
    const std::string e = "\xC3\xA9";        // one character, two bytes
    const std::string euro = "\xE2\x82\xAC";  // one character, three bytes
    // Without a closing bracket, the last character is dropped whole as if it were the bracket, so
    // [Off,Pr plus e-acute gives Pr. A precision keeps whole characters, so .1s keeps all three
    // bytes of the euro sign. A width pads by characters, while a smaller width never cuts. The
    // zero flag still pads with spaces, and an empty precision means zero.
    const TextCase cases[] = {
        {"[Off,Pr" + e + "t]", DataType::U8, std::int64_t{1}, "Pr" + e + "t"},
        {"[Off,Pr" + e + "]", DataType::U8, std::int64_t{1}, "Pr" + e},
        {"[Off,Pr" + e, DataType::U8, std::int64_t{1}, "Pr"},
        {"[" + e + "," + e + e, DataType::U8, std::int64_t{1}, e},
        {"%.2s", DataType::Str8, e + e + e, e + e},
        {"%.1s", DataType::Str8, euro + "x", euro},
        {"%-4s|", DataType::Str8, e + "A", e + "A  "},
        {"%4s", DataType::Str8, e, "   " + e},
        {"%2s", DataType::Str8, e + e + e, e + e + e},
        {"%-3.1s", DataType::Str8, e + e, e + "  "},
        {"%05s", DataType::Str8, std::string("ab"), "   ab"},
        {"%.s", DataType::Str8, std::string("ab"), ""},
        {"%.0s", DataType::Str8, e, ""},
    };
    for (const auto& c : cases) {
        MenuItemType item;
        Prepare(item, c.format, c.type);
        EXPECT_EQ(ValueText(item, c.value), c.text) << c.format;
    }

    MenuItemType item;
    Prepare(item, "%s", DataType::Str8);
    std::string longText = "x";
    for (int i = 0; i < 300; ++i) longText += e;
    const std::string capped = ValueText(item, longText);
    // The 301 characters are capped to kMaxText: the x plus kMaxText - 1 two-byte characters, with
    // no half character at the end.
    EXPECT_EQ(capped, "x" + [&] {
        std::string rest;
        for (std::size_t i = 1; i < FormatDirective::kMaxText; ++i) rest += e;
        return rest;
    }()) << "255 characters, the last one whole";
}

TEST(ValueText, ScaledValuesPassThroughSinglePrecision) {
    MenuItemType item;
    Prepare(item, "%.9f", DataType::S32);
    // 123456789 / 1e9 is 0.123456789; as a single it is 0.123456791...
    EXPECT_EQ(ValueText(item, std::int64_t{123456789}), "0.123456791");
    Prepare(item, "%.2e", DataType::U8);
    // 250 over scale 100 is 2.5, printed in e form with two decimals.
    EXPECT_EQ(ValueText(item, std::int64_t{250}), "2.50e+00");
    Prepare(item, "%g", DataType::Float);
    EXPECT_EQ(ValueText(item, 1.0e39), "inf") << "beyond single precision";
}

}  // namespace
}  // namespace tessaline
