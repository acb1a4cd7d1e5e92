#include <gtest/gtest.h>

#include "LinePacer.h"

namespace tessaline::bench {
namespace {

using std::chrono::microseconds;

TEST(LinePacer, KeepsTheLineBusyForTenBitsPerByte) {
    LinePacer pacer(19200);
    const LinePacer::Clock::time_point t0{};
    // 960 bits at 19200 bit/s: 50 ms.
    EXPECT_EQ(pacer.Sent(96, t0), t0 + microseconds(50000));
    // Bytes sent while the line is busy queue behind the earlier ones.
    EXPECT_EQ(pacer.Sent(96, t0 + microseconds(10000)), t0 + microseconds(100000));
    // A line that fell idle starts afresh.
    EXPECT_EQ(pacer.Sent(96, t0 + microseconds(200000)), t0 + microseconds(250000));
}

TEST(LinePacer, WithoutABitRateTheLineIsNeverBusy) {
    LinePacer pacer(0);
    const LinePacer::Clock::time_point t0{};
    EXPECT_EQ(pacer.Sent(100000, t0), t0);
}

}  // namespace
}  // namespace tessaline::bench
