// One frame as a line of can-utils' candump log, which log2asc, log2long and
// canplayer read back:
//   (1765540800.250000) can0 192A3F05#0C       data frame, 29-bit identifier
//   (1765540800.250112) can0 19803F00#R        remote request (the scan probe to node 12)
// The identifier is the frame's 29 bits in eight upper-case hexadecimal digits;
// a frame without the extended bit gets three digits, as candump writes 11-bit ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ucan.h"

namespace tessaline {

std::string CandumpLine(const CanFrame& frame, std::int64_t wallMicros, std::string_view interfaceName);
// The same line appended to text, for a writer of many lines.
void AppendCandumpLine(std::string& text, const CanFrame& frame, std::int64_t wallMicros,
                       std::string_view interfaceName);

}  // namespace tessaline
