#include "app/tools/CandumpLine.h"

#include <algorithm>

namespace tessaline {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Digits of value, most significant first, count of them; a capture writes
// hundreds of thousands of lines a second, so no formatted printing here.
void AppendHex(std::string& text, std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) text += kHexDigits[(value >> shift) & 0xFu];
}

void AppendDecimal(std::string& text, std::uint64_t value, int minDigits) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < minDigits);
    while (count > 0) text += digits[--count];
}

}  // namespace

std::string CandumpLine(const CanFrame& frame, std::int64_t wallMicros, std::string_view interfaceName) {
    std::string line;
    line.reserve(64);
    AppendCandumpLine(line, frame, wallMicros, interfaceName);
    return line;
}

void AppendCandumpLine(std::string& line, const CanFrame& frame, std::int64_t wallMicros,
                       std::string_view interfaceName) {
    const bool extended = (frame.FrameFormat & UCAN_FORMAT_EXTENDED) != 0;
    const auto micros = static_cast<std::uint64_t>(std::max<std::int64_t>(wallMicros, 0));
    line += '(';
    AppendDecimal(line, micros / 1000000, 1);
    line += '.';
    AppendDecimal(line, micros % 1000000, 6);
    line += ") ";
    line += interfaceName;
    line += ' ';
    if (extended) AppendHex(line, frame.Id & 0x1FFFFFFFu, 8);
    else AppendHex(line, frame.Id & 0x7FFu, 3);
    line += '#';
    if ((frame.FrameFormat & UCAN_FORMAT_REMOTE) != 0) {
        line += 'R';
        return;
    }
    const int count = std::min<int>(frame.Dlc, 8);
    for (int i = 0; i < count; ++i) AppendHex(line, frame.Data[i], 2);
}

}  // namespace tessaline
