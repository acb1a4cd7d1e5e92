#include <gtest/gtest.h>

#include <chrono>

#include "app/monitor/BusLoadMeter.h"
#include "app/monitor/TimeOfDay.h"
#include "app/monitor/WatchMenu.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;

TEST(TimeOfDay, HoursMinutesSecondsAndMillisecondsWithinOneDay) {
    EXPECT_EQ(FormatTimeOfDay(47109042ms), "13:05:09.042");
    EXPECT_EQ(FormatTimeOfDay(0ms), "00:00:00.000");
    EXPECT_EQ(FormatTimeOfDay(24h + 1ms), "00:00:00.001");
    EXPECT_EQ(FormatTimeOfDay(-1ms), "23:59:59.999");
    EXPECT_EQ(LocalTimeOfDayText().size(), 12u);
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
    EXPECT_EQ(meter.Text(), " CAN load:0msg/sec");
    meter.Update(start + 999ms, take(500));
    EXPECT_EQ(takes, 0) << "the count keeps running until a second has passed";
    meter.Update(start + 2s, take(5));
    EXPECT_EQ(meter.Text(), " CAN load:2msg/sec") << "2.5 rounds to 2";
    meter.Update(start + 4s, take(7));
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
