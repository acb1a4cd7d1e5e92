#include "app/monitor/TimeOfDay.h"

#include <cstdio>
#include <ctime>

namespace tessaline {

std::string FormatTimeOfDay(std::chrono::milliseconds sinceMidnight) {
    constexpr long long kDay = 24LL * 60 * 60 * 1000;
    const long long ms = ((sinceMidnight.count() % kDay) + kDay) % kDay;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                  ms % 1000);
    return text;
}

std::string LocalTimeOfDayText() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()) % 1000;
    return FormatTimeOfDay(hours(local.tm_hour) + minutes(local.tm_min) + std::chrono::seconds(local.tm_sec) +
                           (millis.count() < 0 ? millis + 1000ms : millis));
}

}  // namespace tessaline
