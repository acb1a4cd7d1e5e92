/*
 * Checks the small texts of the watch view: time of day with milliseconds, local time in the TZ of
 * the process, the bus load per second with halves rounded to even, and the watch menu state,
 * which is active only while both flags hold and has entries only when active with a nonzero
 * count.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/Clock.h"
#include "app/monitor/BusLoadMeter.h"
#include "app/monitor/TimeOfDay.h"
#include "app/monitor/WatchMenu.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;

TEST(TimeOfDay, HoursMinutesSecondsAndMillisecondsWithinOneDay) {
    // 47109042 ms is 46800000 (13 h) + 300000 (5 min) + 9000 (9 s) + 42 ms.
    EXPECT_EQ(FormatTimeOfDay(47109042ms), "13:05:09.042");
    EXPECT_EQ(FormatTimeOfDay(0ms), "00:00:00.000");
    // Whole days drop out, and a negative time wraps back to the end of the previous day.
    EXPECT_EQ(FormatTimeOfDay(24h + 1ms), "00:00:00.001");
    EXPECT_EQ(FormatTimeOfDay(-1ms), "23:59:59.999");
}

// The calendar time as the time zone of the process shows it, milliseconds kept.
TEST(TimeOfDay, LocalTimeOfDayFollowsTheTimeZone) {
    // TZ is changed for the whole process, so its old value is kept and restored at the end.
    const char* previous = std::getenv("TZ");
    const std::string saved = previous != nullptr ? previous : "";
    const Clock::WallTime noonUtc{1765540800250ms};  // 2025-12-12 12:00:00.250 UTC
    const Clock::WallTime beforeEpoch{-1ms};         // 1969-12-31 23:59:59.999 UTC
    struct Case {
        const char* zone;
        Clock::WallTime wall;
        const char* text;
    };
    for (const Case& c : {Case{"UTC0", noonUtc, "12:00:00.250"}, Case{"CET-1", noonUtc, "13:00:00.250"},
                          Case{"EST5", noonUtc, "07:00:00.250"}, Case{"UTC0", beforeEpoch, "23:59:59.999"}}) {
        setenv("TZ", c.zone, 1);
        // tzset makes the C library reread TZ; without it the old zone would still apply.
        tzset();
        EXPECT_EQ(FormatTimeOfDay(Clock::LocalTimeOfDayAt(c.wall)), c.text) << c.zone;
    }
    if (previous != nullptr) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(BusLoadMeter, MeasuresOverAtLeastASecondAndRoundsHalvesToEven) {
    const Clock::TimePoint start{};
    BusLoadMeter meter(start);
    int takes = 0;
    const auto take = [&](std::uint64_t count) {
        return [&takes, count] {
            ++takes;
            return count;
        };
    };
    // Before the first measurement the text shows zero.
    EXPECT_EQ(meter.Text(), " CAN load:0msg/sec");
    meter.Update(start + 999ms, take(500));
    // Only 999 ms have passed, so the count is not taken yet.
    EXPECT_EQ(takes, 0) << "the count keeps running until a second has passed";
    meter.Update(start + 2s, take(5));
    // The take returns 5 frames over the 2 s since start: 2.5 per second, rounded to even gives 2.
    EXPECT_EQ(meter.Text(), " CAN load:2msg/sec") << "2.5 rounds to 2";
    meter.Update(start + 4s, take(7));
    // 7 frames over the next 2 s is 3.5 per second, rounded to even gives 4.
    EXPECT_EQ(meter.PerSecond(), 4) << "3.5 rounds to 4";
    EXPECT_EQ(takes, 2);
}

TEST(UpdateWatchMenu, ActiveWhileConnectedAndShownEntriesOnlyWhenActive) {
    EXPECT_FALSE(UpdateWatchMenu(false, true, 3).active);
    EXPECT_FALSE(UpdateWatchMenu(false, true, 3).hasEntries);
    EXPECT_FALSE(UpdateWatchMenu(true, false, 3).active);
    EXPECT_TRUE(UpdateWatchMenu(true, true, 0).active);
    EXPECT_FALSE(UpdateWatchMenu(true, true, 0).hasEntries);
    EXPECT_TRUE(UpdateWatchMenu(true, true, 1).hasEntries);
}

}  // namespace
}  // namespace tessaline
