// Upper-case hexadecimal digits appended to a line. A capture writes hundreds of
// thousands of lines a second, so no formatted printing here.
#pragma once

#include <cstdint>
#include <string>

namespace tessaline {

// The lowest count digits of value, most significant first.
inline void AppendHexDigits(std::string& text, std::uint32_t value, int count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (count - 1) * 4; shift >= 0; shift -= 4) text += kDigits[(value >> shift) & 0xFu];
}

}  // namespace tessaline
