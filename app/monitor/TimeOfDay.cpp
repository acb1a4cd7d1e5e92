/*
 * Formats a millisecond count as hh:mm:ss.zzz after folding it into one day.
 */
#include "app/monitor/TimeOfDay.h"

#include <cstdio>

namespace tessaline {

std::string FormatTimeOfDay(std::chrono::milliseconds sinceMidnight) {
    constexpr long long kDay = 24LL * 60 * 60 * 1000;
    // The double modulo folds negatives too: -1 ms becomes 86399999, shown as 23:59:59.999.
    const long long ms = ((sinceMidnight.count() % kDay) + kDay) % kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

}  // namespace tessaline
