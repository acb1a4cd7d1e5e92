/*
 * Decodes UTF-8 one character at a time. CharacterAt is the only decoder, and the counting and
 * cutting functions step through the text by the length it returns. That length is always at least
 * 1, so each loop ends, and a well-formed sequence is never split.
 */
#include "app/menus/TextCharacters.h"

#include <cstdint>

namespace tessaline {

namespace {

// Continuation bytes have the form 10xxxxxx.
bool IsContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

TextCharacter CharacterAt(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    if (lead < 0x80) return {1, lead};
    // The range of the second byte rules out overlong forms, surrogates and codes
    // above U+10FFFF.
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    char32_t code = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms, and 0xF5 and above
    // because they could only encode codes above U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
        // E0 80..9F would encode codes below U+0800, and ED A0..BF would encode surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {1, std::nullopt};
    }
    // A sequence cut off at the end of the text counts as a single invalid byte.
    if (pos + length > text.size()) return {1, std::nullopt};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[pos + i]);
        // On a bad byte, only the lead byte is consumed; the bytes after it are examined again as
        // characters of their own.
        if (!IsContinuation(byte) || (i == 1 && (byte < low || byte > high))) return {1, std::nullopt};
        // C3 A9: code starts at 0x03, then (0x03 << 6) | 0x29 gives 0xE9.
        code = (code << 6) | (byte & 0x3Fu);
    }
    return {length, code};
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += CharacterAt(text, pos).length) ++count;
    return count;
}

std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    std::size_t pos = 0;
    // A count of 0 gives the empty text, and a count beyond the text gives all of it.
    for (; pos < text.size() && count > 0; --count) pos += CharacterAt(text, pos).length;
    return text.substr(0, pos);
}

std::string_view WithoutLastCharacter(std::string_view text) {
    std::size_t last = 0;
    // last ends at the start of the final character, so an empty or one-character text gives "".
    for (std::size_t pos = 0; pos < text.size(); pos += CharacterAt(text, pos).length) last = pos;
    return text.substr(0, last);
}

}  // namespace tessaline
