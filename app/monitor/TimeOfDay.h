// The arrival time of a watched value as the watch view and the watch log show it:
// the local time of day "hh:mm:ss.zzz", 24-hour clock, no date.
#pragma once

#include <chrono>
#include <string>

namespace tessaline {

// sinceMidnight is cut to one day: 13:05:09.042 for 47109042 ms.
std::string FormatTimeOfDay(std::chrono::milliseconds sinceMidnight);

}  // namespace tessaline
