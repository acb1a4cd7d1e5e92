/*
 * Implements the register value codec and conversions. kTypes, indexed by the DataType code, gives
 * each type's name, byte width and integer range. Normalize brings any value into its type's shape
 * and is the step behind encoding and clamping; integers wrap to their width through WrapInteger,
 * while FromNumber holds them within range instead. Bytes are little-endian, and floats travel as
 * their IEEE bit pattern through bit_cast.
 */
#include "RegisterValue.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tessaline::bench {
namespace {

// One row of the type table; min and max hold only for the integer types.
struct TypeInfo {
    std::string_view name;
    std::size_t size;
    std::int64_t min;
    std::int64_t max;
};

// Rows must stay in type code order, since the code is the index; float and str8 carry an unused
// range of 0.
constexpr std::array<TypeInfo, 8> kTypes{{
    {"u8", 1, 0, 0xFF},
    {"s8", 1, -0x80, 0x7F},
    {"u16", 2, 0, 0xFFFF},
    {"s16", 2, -0x8000, 0x7FFF},
    {"u32", 4, 0, 0xFFFFFFFFLL},
    {"s32", 4, -0x80000000LL, 0x7FFFFFFFLL},
    {"float", 4, 0, 0},
    {"str8", 8, 0, 0},
}};

// No bounds check: the code must be at most 7.
const TypeInfo& Info(DataType type) { return kTypes[static_cast<std::size_t>(type)]; }

// Keeps the low bits of the type's width, read back with the type's signedness.
std::int64_t WrapInteger(DataType type, std::int64_t value) {
    const TypeInfo& info = Info(type);
    const unsigned bits = static_cast<unsigned>(info.size * 8);
    // Integer widths are at most 4 bytes, so the shift stays below 64.
    const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
    const std::uint64_t low = static_cast<std::uint64_t>(value) & mask;
    // Signed types with the top bit set become negative, e.g. s8 with 200: low 0xC8, 200 - 255 - 1
    // = -56.
    if (info.min < 0 && (low >> (bits - 1)) != 0) return static_cast<std::int64_t>(low) - static_cast<std::int64_t>(mask) - 1;
    return static_cast<std::int64_t>(low);
}

std::int64_t RoundToInteger(double value) {
    // NaN and infinities give 0.
    if (!std::isfinite(value)) return 0;
    // Just under 2^63 (about 9.22e18), so the cast below cannot overflow.
    constexpr double kLimit = 9.2e18;
    if (value > kLimit) return std::numeric_limits<std::int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::nearbyint(value));  // default rounding: halves to even
}

}  // namespace

// A text gives 0.
double AsNumber(const RegisterValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
    if (const auto* f = std::get_if<float>(&value)) return static_cast<double>(*f);
    return 0.0;
}

std::size_t TypeSize(DataType type) { return Info(type).size; }
std::string_view TypeName(DataType type) { return Info(type).name; }

// Linear search through the table by exact name.
std::optional<DataType> TypeFromName(std::string_view name) {
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (kTypes[i].name == name) return static_cast<DataType>(i);
    }
    return std::nullopt;
}

RegisterValue ZeroValue(DataType type) {
    if (type == DataType::Float) return 0.0f;
    if (type == DataType::Str8) return std::string();
    return std::int64_t{0};
}

// A str8 from a number takes its decimal text, cut to 8 characters: 123456789 becomes "12345678".
RegisterValue Normalize(DataType type, const RegisterValue& value) {
    if (type == DataType::Str8) {
        std::string text = ValueText(value);
        if (text.size() > kStr8Size) text.resize(kStr8Size);
        return text;
    }
    if (type == DataType::Float) return static_cast<float>(AsNumber(value));
    if (const auto* i = std::get_if<std::int64_t>(&value)) return WrapInteger(type, *i);
    // Non-integer input is rounded first, then wrapped: u8 from 300.0 gives 300 & 0xFF = 44.
    return WrapInteger(type, RoundToInteger(AsNumber(value)));
}

RegisterValue FromNumber(DataType type, double number) {
    if (type == DataType::Float) return static_cast<float>(number);
    // A str8 from a number takes the float's text, so it has at most 7 significant digits.
    if (type == DataType::Str8) return ValueText(static_cast<float>(number));
    const TypeInfo& info = Info(type);
    // Held in range rather than wrapped: u8 from 300.0 gives 255, where Normalize gives 44.
    return std::clamp(RoundToInteger(number), info.min, info.max);
}

std::size_t EncodeValue(DataType type, const RegisterValue& value, std::uint8_t (&out)[8]) {
    // Cleared first so a short text is padded with zero bytes.
    std::memset(out, 0, sizeof out);
    const RegisterValue normal = Normalize(type, value);
    const std::size_t size = TypeSize(type);
    if (type == DataType::Str8) {
        const auto& text = std::get<std::string>(normal);
        // After Normalize the text holds at most 8 bytes and fits out.
        std::memcpy(out, text.data(), text.size());
    } else {
        // A float sends its 32-bit pattern; an integer its two's-complement bits, of which only
        // the low width bytes are written.
        const std::uint64_t bits = type == DataType::Float
                                       ? std::bit_cast<std::uint32_t>(std::get<float>(normal))
                                       : static_cast<std::uint64_t>(std::get<std::int64_t>(normal));
        for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return size;
}

RegisterValue DecodeValue(DataType type, const std::uint8_t* bytes, std::size_t count) {
    const std::size_t size = TypeSize(type);
    std::uint8_t raw[8] = {};
    // Only the bytes present are copied; the rest of raw stays 0.
    std::memcpy(raw, bytes, count < size ? count : size);
    if (type == DataType::Str8) {
        std::size_t length = 0;
        while (length < kStr8Size && raw[length] != 0) ++length;
        return std::string(reinterpret_cast<const char*>(raw), length);
    }
    std::uint64_t bits = 0;
    // Little-endian: byte i carries bits 8i and up.
    for (std::size_t i = 0; i < size; ++i) bits |= std::uint64_t{raw[i]} << (8 * i);
    if (type == DataType::Float) return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    // WrapInteger restores the sign of the signed types.
    return WrapInteger(type, static_cast<std::int64_t>(bits));
}

// Compares as doubles; a limit is normalized before it is returned, so it takes the value's type.
RegisterValue Clamp(DataType type, const RegisterValue& value, const RegisterValue& min, const RegisterValue& max) {
    const RegisterValue normal = Normalize(type, value);
    // Texts come back only normalized.
    if (type == DataType::Str8) return normal;
    if (AsNumber(normal) > AsNumber(max)) return Normalize(type, max);
    if (AsNumber(normal) < AsNumber(min)) return Normalize(type, min);
    return normal;
}

std::string ValueText(const RegisterValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value)) {
        char text[32];
        // Seven significant digits, about what a float holds.
        std::snprintf(text, sizeof text, "%.7g", static_cast<double>(*f));
        return text;
    }
    // The only remaining alternative is the text.
    return std::get<std::string>(value);
}

RegisterValue TypeMinimum(DataType type) {
    // lowest, not min, which is the smallest positive float.
    if (type == DataType::Float) return std::numeric_limits<float>::lowest();
    if (type == DataType::Str8) return std::string();
    return Info(type).min;
}

RegisterValue TypeMaximum(DataType type) {
    if (type == DataType::Float) return std::numeric_limits<float>::max();
    if (type == DataType::Str8) return std::string();
    return Info(type).max;
}

}  // namespace tessaline::bench
