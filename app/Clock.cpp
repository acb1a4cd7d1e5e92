/*
 * Provides the real clock behind SystemClock as one shared instance, and converts a wall time into
 * the local time of day.
 */
#include "app/Clock.h"

#include <ctime>
#include <thread>

namespace tessaline {

namespace {

class SteadyClock final : public Clock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void SleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

}  // namespace

// E.g. 13:05:07.250 local time gives 46800000 + 300000 + 7000 + 250 = 47107250 ms.
std::chrono::milliseconds Clock::LocalTimeOfDayAt(WallTime wall) {
    using namespace std::chrono;
    // Whole seconds downwards, also before 1970, so the milliseconds are never negative.
    const auto whole = floor<std::chrono::seconds>(wall);
    const std::time_t seconds = system_clock::to_time_t(whole);
    std::tm local{};
    // The reentrant form, so threads do not share a result buffer.
    localtime_r(&seconds, &local);
    return hours(local.tm_hour) + minutes(local.tm_min) + std::chrono::seconds(local.tm_sec) +
           duration_cast<milliseconds>(wall - whole);
}

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

}  // namespace tessaline
