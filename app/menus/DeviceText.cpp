/*
 * Converts text between the devices' one-byte ISO 8859-1 characters and the workbench's UTF-8.
 * TextFromDevice turns each byte into the UTF-8 form of the same code point. The two conversions
 * the other way walk the text one character at a time through DeviceByteAt. TextToDevice puts '?'
 * in place of an unusable character and stops at maxChars, while ExactTextToDevice rejects the
 * whole text.
 */
#include "app/menus/DeviceText.h"

#include "app/menus/TextCharacters.h"

namespace tessaline {

namespace {

constexpr char32_t kLastDeviceCode = 0xFF;

// The device byte of the character at pos, if it has one.
std::optional<char> DeviceByteAt(std::string_view text, std::size_t pos, std::size_t& length) {
    const TextCharacter character = CharacterAt(text, pos);
    length = character.length;
    // A character with no code is not valid UTF-8, and a code above 0xFF has no ISO 8859-1 byte;
    // in both cases length is still set, so the caller can step past it.
    if (!character.code || *character.code > kLastDeviceCode) return std::nullopt;
    return static_cast<char>(*character.code);
}

}  // namespace

std::string TextFromDevice(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const std::uint8_t b : bytes) {
        if (b < 0x80) {
            text.push_back(static_cast<char>(b));
        } else {
            // Codes 0x80 to 0xFF take two UTF-8 bytes: 0xB0 gives 0xC0|2 = 0xC2 and 0x80|0x30 =
            // 0xB0.
            text.push_back(static_cast<char>(0xC0 | (b >> 6)));
            text.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return text;
}

std::string TextFromDevice(std::string_view bytes) {
    return TextFromDevice(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::string TextToDevice(std::string_view text, std::size_t maxChars) {
    std::string bytes;
    std::size_t length = 0;
    // maxChars limits device bytes, which are characters; CsvText passes npos for no limit.
    for (std::size_t pos = 0; pos < text.size() && bytes.size() < maxChars; pos += length) {
        bytes.push_back(DeviceByteAt(text, pos, length).value_or('?'));
    }
    return bytes;
}

std::optional<std::string> ExactTextToDevice(std::string_view text) {
    std::string bytes;
    std::size_t length = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += length) {
        const auto byte = DeviceByteAt(text, pos, length);
        if (!byte) return std::nullopt;
        bytes.push_back(*byte);
    }
    return bytes;
}

}  // namespace tessaline
