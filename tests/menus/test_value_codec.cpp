/*
 * Checks the conversion between a value's raw bytes and a TaggedValue for each DataType, in both
 * directions, plus the ISO 8859-1 device text conversions and each type's names and byte size.
 * Decoding reads little-endian values of the type's width, treating missing bytes as zero and
 * ignoring extra ones. Encoding takes the value stored on a MenuItemType, converts it to the type
 * with rounding and saturation, and returns bytes and a length. A round-trip test ties the two
 * directions together.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/menus/DeviceText.h"
#include "app/menus/ValueCodec.h"

namespace tessaline {
namespace {

// A type, the bytes handed to DecodeValue and the value expected back.
struct DecodeCase {
    DataType type;
    std::vector<std::uint8_t> bytes;
    TaggedValue value;
};

TEST(DecodeValue, IntegersOfTheTypesWidthAndSignedness) {
    // {0xD3, 0x04} is 0x04D3 = 1235. {0xFF} as s8 is -1, but for s16 it lacks its high byte and
    // reads as 0x00FF = 255. A str8 stops at a zero or after eight bytes, dropping the ninth, and
    // its bytes come back as UTF-8, so 0xB5 turns into two bytes. Menu yields the empty value.
    const DecodeCase cases[] = {
        {DataType::U8, {0xFF, 0x12}, std::int64_t{255}},
        {DataType::S8, {0xFF}, std::int64_t{-1}},
        {DataType::U16, {0xD3, 0x04}, std::int64_t{1235}},
        {DataType::S16, {0xFE, 0xFF}, std::int64_t{-2}},
        {DataType::U32, {0xFF, 0xFF, 0xFF, 0xFF}, std::int64_t{4294967295LL}},
        {DataType::S32, {0x00, 0x00, 0x00, 0x80}, std::int64_t{-2147483648LL}},
        {DataType::Float, {0x00, 0x00, 0xC0, 0x3F}, 1.5},
        {DataType::Str8, {'A', 'B', 0, 0, 0, 0, 0, 0}, std::string("AB")},
        {DataType::Str8, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}, std::string("12345678")},
        {DataType::Str8, {'A', 0, 'B'}, std::string("A")},
        {DataType::Str8, {0xB5, 'A'}, std::string("\xC2\xB5" "A")},
        {DataType::Menu, {1, 2, 3}, TaggedValue{}},
        // Missing bytes read as 0.
        {DataType::U16, {0x05}, std::int64_t{5}},
        {DataType::S16, {0xFF}, std::int64_t{255}},
        {DataType::U32, {}, std::int64_t{0}},
        {DataType::Str8, {'O', 'K'}, std::string("OK")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeValue(c.type, c.bytes), c.value) << DataTypeShortName(c.type);
    }
}

struct EncodeCase {
    DataType type;
    TaggedValue value;
    std::vector<std::uint8_t> bytes;
};

TEST(EncodeValue, ConvertsToTheTypeAndKeepsTheLowBits) {
    // 1234.6 rounds to 1235 = 0x04D3, and 0x1234 in a u8 keeps only 0x34. 1e30 first saturates to
    // the u32 maximum. The text 300 is parsed to 0x012C, and an empty value gives all zeros. A
    // str8 is cut or zero-padded to eight bytes, numbers are written as their text, and a
    // character with no single-byte form, here the euro sign, becomes '?'.
    const EncodeCase cases[] = {
        {DataType::U16, 1234.6, {0xD3, 0x04}},
        {DataType::S8, std::int64_t{-1}, {0xFF}},
        {DataType::S8, -1.0, {0xFF}},
        {DataType::U8, std::int64_t{0x1234}, {0x34}},
        {DataType::U8, 2.5, {0x02}},  // halves to even
        {DataType::U8, 3.5, {0x04}},
        {DataType::S16, -2.5, {0xFE, 0xFF}},
        {DataType::U32, std::int64_t{4294967295LL}, {0xFF, 0xFF, 0xFF, 0xFF}},
        {DataType::S32, std::int64_t{-2}, {0xFE, 0xFF, 0xFF, 0xFF}},
        {DataType::U32, 1e30, {0xFF, 0xFF, 0xFF, 0xFF}},  // saturated, then low bits
        {DataType::U16, std::string("300"), {0x2C, 0x01}},
        {DataType::U16, TaggedValue{}, {0x00, 0x00}},
        {DataType::Float, 1.5, {0x00, 0x00, 0xC0, 0x3F}},
        {DataType::Float, std::int64_t{-2}, {0x00, 0x00, 0x00, 0xC0}},
        {DataType::Str8, std::string("ABCDEFGHIJ"), {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {DataType::Str8, std::string("AB"), {'A', 'B', 0, 0, 0, 0, 0, 0}},
        {DataType::Str8, std::int64_t{42}, {'4', '2', 0, 0, 0, 0, 0, 0}},
        {DataType::Str8, std::string("\xC2\xB0" "C\xE2\x82\xAC"), {0xB0, 'C', '?', 0, 0, 0, 0, 0}},
        {DataType::Menu, std::int64_t{1}, {}},
    };
    for (const auto& c : cases) {
        // EncodeValue works from an item, so each case sets the type first and then stores the
        // value through SetValue.
        MenuItemType item;
        item.type = c.type;
        item.SetValue(c.value);
        const EncodedValue encoded = EncodeValue(item);
        // The result is a fixed buffer plus a length; only the first length bytes count.
        EXPECT_EQ(std::vector<std::uint8_t>(encoded.bytes, encoded.bytes + encoded.length), c.bytes)
            << DataTypeShortName(c.type);
    }
}

TEST(EncodeValue, DecodesBackToTheSameValue) {
    // Each value fits its type exactly, so decoding the encoded bytes must give it back unchanged;
    // the micro sign fits in one device byte and survives.
    const std::pair<DataType, TaggedValue> cases[] = {
        {DataType::U8, std::int64_t{200}},        {DataType::S8, std::int64_t{-100}},
        {DataType::U16, std::int64_t{65535}},     {DataType::S16, std::int64_t{-32768}},
        {DataType::U32, std::int64_t{123456789}}, {DataType::S32, std::int64_t{-123456789}},
        {DataType::Float, -0.25},                 {DataType::Str8, std::string("\xC2\xB5Volt")},
    };
    for (const auto& [type, value] : cases) {
        MenuItemType item;
        item.type = type;
        item.SetValue(value);
        const EncodedValue encoded = EncodeValue(item);
        // For these types the encoder emits exactly the type's width.
        EXPECT_EQ(encoded.length, DataTypeSize(type));
        EXPECT_EQ(DecodeValue(type, std::span(encoded.bytes, encoded.length)), value) << DataTypeShortName(type);
    }
}

// The second argument limits the result in characters: three e-acute characters with limit 2 give
// the two bytes 0xE9 0xE9. Each character the device cannot hold, and each invalid or cut-off
// sequence, becomes a single '?'.
TEST(DeviceText, InvalidUtf8BecomesOneQuestionMarkPerCharacter) {
    EXPECT_EQ(TextToDevice("a\xFF" "b", 8), "a?b");
    EXPECT_EQ(TextToDevice("\xE2\x82\xAC\xE2\x82\xAC", 8), "??") << "two euro signs";
    EXPECT_EQ(TextToDevice("x\xC3", 8), "x?") << "a lead byte cut off at the end";
    EXPECT_EQ(TextToDevice("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xE9\xE9");
}

// ExactTextToDevice returns no text at all instead of substituting. It rejects characters beyond
// one byte, truncated sequences and overlong encodings, while TextFromDevice turns each device
// byte into its UTF-8 form.
TEST(DeviceText, ExactConversionRefusesWhatTheDeviceCannotHold) {
    EXPECT_EQ(ExactTextToDevice("T\xC2\xB0\xC3\xBF"), std::optional<std::string>("T\xB0\xFF"));
    EXPECT_EQ(ExactTextToDevice(""), std::optional<std::string>(""));
    EXPECT_EQ(ExactTextToDevice("a\xE2\x82\xAC"), std::nullopt) << "euro sign";
    EXPECT_EQ(ExactTextToDevice("a\xC3"), std::nullopt) << "a lead byte cut off at the end";
    EXPECT_EQ(ExactTextToDevice("\xC1\x81"), std::nullopt) << "overlong form of A";
    EXPECT_EQ(TextFromDevice(std::string_view("\xB0" "C")), "\xC2\xB0" "C");
}

TEST(DataType, NamesAndSizes) {
    // Menu has no short name and zero bytes, which is why encoding a Menu value gives an empty
    // buffer.
    const struct {
        DataType type;
        const char* shortName;
        const char* longName;
        std::size_t size;
    } cases[] = {
        {DataType::U8, "u8", "unsigned 8-bit", 1},     {DataType::S8, "s8", "signed 8-bit", 1},
        {DataType::U16, "u16", "unsigned 16-bit", 2},  {DataType::S16, "s16", "signed 16-bit", 2},
        {DataType::U32, "u32", "unsigned 32-bit", 4},  {DataType::S32, "s32", "signed 32-bit", 4},
        {DataType::Float, "float", "float", 4},        {DataType::Str8, "str8", "str8", 8},
        {DataType::Menu, "", "Menu", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DataTypeShortName(c.type), c.shortName);
        EXPECT_EQ(DataTypeLongName(c.type), c.longName);
        EXPECT_EQ(DataTypeSize(c.type), c.size) << c.longName;
    }
}

}  // namespace
}  // namespace tessaline
