// Texts are UTF-8 inside the workbench. Whatever is cut, padded or counted for the
// user is cut by characters, so no character is ever split. A byte that does not
// start a well-formed sequence counts as one character of its own.
//
//   CharacterCount("\xC2\xB0" "C")         == 2
//   FirstCharacters("\xC3\xA9t\xC3\xA9", 2) == "\xC3\xA9t"
//   WithoutLastCharacter("A\xC3\xA9")       == "A"
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessaline {

struct TextCharacter {
    std::size_t length = 1;        // bytes it takes, at least 1
    std::optional<char32_t> code;  // none for a byte that starts no well-formed sequence
};

// The character that starts at byte pos (pos < text.size()).
TextCharacter CharacterAt(std::string_view text, std::size_t pos);

std::size_t CharacterCount(std::string_view text);
std::string_view FirstCharacters(std::string_view text, std::size_t count);
std::string_view WithoutLastCharacter(std::string_view text);

}  // namespace tessaline
