/*
 * Builds candump log lines: a seconds.microseconds stamp, the interface name, the identifier in
 * hexadecimal, then '#' and either 'R' or the data bytes. CandumpLine wraps AppendCandumpLine,
 * which writes straight into the caller's string so that a writer of many lines can reuse one
 * buffer.
 */
#include "app/tools/CandumpLine.h"

#include <algorithm>

#include "app/tools/HexDigits.h"

namespace tessaline {

namespace {

// Digits are collected least significant first and then appended in reverse; minDigits pads with
// leading zeros, so 42 with minDigits 6 gives "000042". A 64-bit value has at most 20 digits,
// which fits in 24.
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
    // A negative time is clamped to 0 and prints as "(0.000000)".
    const auto micros = static_cast<std::uint64_t>(std::max<std::int64_t>(wallMicros, 0));
    line += '(';
    AppendDecimal(line, micros / 1000000, 1);
    line += '.';
    AppendDecimal(line, micros % 1000000, 6);
    line += ") ";
    line += interfaceName;
    line += ' ';
    if (extended) AppendHexDigits(line, frame.Id & 0x1FFFFFFFu, 8);
    else AppendHexDigits(line, frame.Id & 0x7FFu, 3);
    line += '#';
    if ((frame.FrameFormat & UCAN_FORMAT_REMOTE) != 0) {
        line += 'R';
        return;
    }
    // A Dlc above 8 is capped, so Data is never read past its eight bytes.
    const int count = std::min<int>(frame.Dlc, 8);
    for (int i = 0; i < count; ++i) AppendHexDigits(line, frame.Data[i], 2);
}

}  // namespace tessaline
