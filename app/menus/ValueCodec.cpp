/*
 * Converts between register bytes and tagged values. DecodeValue reads a str8 as text up to the
 * first zero byte within 8 bytes. Every other type it reads as a little-endian word of
 * DataTypeSize bytes and widens by signedness or reinterprets as a float. EncodeValue goes the
 * other way from item.Value(), using ValueConvert for rounding and single precision and DeviceText
 * for text.
 */
#include "app/menus/ValueCodec.h"

#include <algorithm>
#include <bit>

#include "app/menus/DeviceText.h"
#include "app/menus/ValueConvert.h"

namespace tessaline {

namespace {

// The value of up to 4 bytes; bytes past the end of data count as 0.
std::uint32_t LittleEndian(std::span<const std::uint8_t> data, std::size_t size) {
    std::uint32_t word = 0;
    // Bytes are or'ed in from the lowest: FE FF gives 0xFFFE.
    for (std::size_t i = 0; i < std::min(size, data.size()); ++i) word |= std::uint32_t{data[i]} << (8 * i);
    return word;
}

void PutLittleEndian(std::uint32_t word, std::size_t size, std::uint8_t* out) {
    // Only size bytes are written, so higher bits are dropped: 1235 as u16 gives D3 04.
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<std::uint8_t>(word >> (8 * i));
}

}  // namespace

TaggedValue DecodeValue(DataType type, std::span<const std::uint8_t> data) {
    if (type == DataType::Str8) {
        // Limited to 8 bytes first, then cut at the first zero; with no zero byte, all 8 bytes are
        // kept.
        const auto text = data.first(std::min(data.size(), kStr8Size));
        return TextFromDevice(
            text.first(static_cast<std::size_t>(std::find(text.begin(), text.end(), std::uint8_t{0}) - text.begin())));
    }
    const std::uint32_t word = LittleEndian(data, DataTypeSize(type));
    switch (type) {
        case DataType::U8:
        case DataType::U16:
        // Unsigned words are zero-extended: u32 FF FF FF FF gives 4294967295, which an int64
        // holds.
        case DataType::U32: return std::int64_t{word};
        // The narrowing cast then widening gives sign extension: 0xFFFE as s16 is -2.
        case DataType::S8: return std::int64_t{static_cast<std::int8_t>(word)};
        case DataType::S16: return std::int64_t{static_cast<std::int16_t>(word)};
        case DataType::S32: return std::int64_t{static_cast<std::int32_t>(word)};
        case DataType::Float: return double{std::bit_cast<float>(word)};
        case DataType::Str8:
        case DataType::Menu: break;
    }
    // Menu gives an empty value.
    return {};
}

EncodedValue EncodeValue(const MenuItemType& item) {
    EncodedValue encoded;
    const std::size_t size = DataTypeSize(item.type);
    encoded.length = static_cast<std::uint8_t>(size);
    const TaggedValue value = item.Value();
    switch (item.type) {
        case DataType::Float:
            // Going through ToSingle, a double beyond the float range becomes an infinity instead
            // of an out-of-range conversion.
            PutLittleEndian(std::bit_cast<std::uint32_t>(ToSingle(ToReal(value))), size, encoded.bytes);
            break;
        case DataType::Str8: {
            const std::string text = TextToDevice(ToText(value), kStr8Size);
            // bytes starts zeroed, so whatever the text leaves unwritten stays 0.
            std::copy(text.begin(), text.end(), encoded.bytes);
            break;
        }
        case DataType::Menu: break;
        default:
            // The two's complement pattern's low bits, whatever the signedness.
            PutLittleEndian(static_cast<std::uint32_t>(ToInteger(value)), size, encoded.bytes);
    }
    return encoded;
}

}  // namespace tessaline
