// The capture of every frame for tessaline-cli's monitor: its candump log line and
// the queue between the driver's thread and the writer.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "ManualClock.h"
#include "app/buslink/FrameId.h"
#include "app/tools/CandumpLine.h"
#include "app/tools/FrameCapture.h"

namespace tessaline {
namespace {

// Dlc is the length of data even past 8, while only the first 8 bytes are copied, so a test can
// build a frame whose length exceeds its data.
CanFrame Frame(std::uint32_t id, std::uint8_t format, std::vector<std::uint8_t> data) {
    CanFrame frame{};
    frame.Id = id;
    frame.FrameFormat = format;
    frame.Dlc = static_cast<std::uint8_t>(data.size());
    for (std::size_t i = 0; i < data.size() && i < 8; ++i) frame.Data[i] = data[i];
    return frame;
}

// Extended identifiers are written as eight hex digits and standard ones as three, a remote frame
// ends in R instead of data, and the microseconds are split into seconds and six decimals:
// 1765540800250000 gives 1765540800.250000.
TEST(CandumpLine, DataRemoteAndStandardFrames) {
    constexpr std::uint8_t kExtended = UCAN_FORMAT_EXTENDED;
    struct Case {
        CanFrame frame;
        std::int64_t micros;
        const char* line;
    };
    const Case cases[] = {
        {Frame(MakeFrameId(3, 9, 63, 5, 0x28), kExtended, {0x0C}), 1765540800250000, "(1765540800.250000) can0 192A3F05#0C"},
        {Frame(MakeFrameId(3, 12, 63, 0, 0), kExtended | UCAN_FORMAT_REMOTE, {}), 5, "(0.000005) can0 19803F00#R"},
        {Frame(0x00003F21, kExtended, {0x34, 0x12, 0, 0xFF, 1, 2, 3, 4}), 1000000,
         "(1.000000) can0 00003F21#341200FF01020304"},
        {Frame(0x123, 0, {0xAB}), 0, "(0.000000) can0 123#AB"},
        {Frame(0x1FFFFFFF, kExtended, {}), 0, "(0.000000) can0 1FFFFFFF#"},
        // A length beyond 8 never reads past the data.
        {Frame(0x1, kExtended, {1, 2, 3, 4, 5, 6, 7, 8}), 0, "(0.000000) can0 00000001#0102030405060708"},
    };
    for (const Case& c : cases) EXPECT_EQ(CandumpLine(c.frame, c.micros, "can0"), c.line);
    // Dlc 15 must still yield the same eight bytes as the case above.
    CanFrame overlong = cases[5].frame;
    overlong.Dlc = 15;
    EXPECT_EQ(CandumpLine(overlong, 0, "can0"), cases[5].line);
}

// With capacity 3, ids 1 to 3 are kept and 4 and 5 are dropped rather than replacing the oldest.
TEST(FrameCapture, KeepsOrderDropsBeyondItsCapacityAndCountsBoth) {
    testing::ManualClock clock;
    FrameCapture capture(3, clock);
    for (std::uint32_t id = 1; id <= 5; ++id) capture.Push(Frame(id, UCAN_FORMAT_EXTENDED, {}), FrameDirection::Received);
    std::vector<CapturedFrame> batch;
    capture.TakeAll(batch);
    ASSERT_EQ(batch.size(), 3u);
    EXPECT_EQ(batch[0].frame.Id, 1u);
    EXPECT_EQ(batch[2].frame.Id, 3u);
    EXPECT_EQ(capture.Captured(), 3u);
    EXPECT_EQ(capture.Dropped(), 2u);

    // kStartWall is 1765540800250 ms, so 1.5 ms later the frame's wall time is 1765540800250000 +
    // 1500 = 1765540800251500 microseconds.
    clock.Advance(std::chrono::microseconds(1500));
    capture.Push(Frame(6, UCAN_FORMAT_EXTENDED, {}), FrameDirection::Sent);
    capture.TakeAll(batch);
    ASSERT_EQ(batch.size(), 1u) << "the batch is emptied before the swap";
    EXPECT_EQ(batch[0].direction, FrameDirection::Sent);
    EXPECT_EQ(batch[0].wallMicros, 1765540800251500) << "the calendar time, as candump logs";
}

// The driver's thread pushes while the writer takes: every frame arrives once, in order.
TEST(FrameCapture, APusherAndATakerOnTwoThreadsLoseNothing) {
    // The capacity equals the frame count, so no frame can be dropped however far the taker falls
    // behind, and any loss or reordering comes from the handoff between the threads.
    constexpr std::uint32_t kFrames = 200000;
    FrameCapture capture(kFrames);
    std::thread pusher([&] {
        for (std::uint32_t id = 0; id < kFrames; ++id) {
            capture.Push(Frame(id, UCAN_FORMAT_EXTENDED, {}), FrameDirection::Received);
        }
    });
    std::vector<CapturedFrame> batch;
    std::uint32_t next = 0;
    bool inOrder = true;
    while (next < kFrames) {
        capture.TakeAll(batch);
        // next advances for every frame taken, so the loop ends once kFrames frames have arrived,
        // and a skipped or repeated id clears inOrder.
        for (const CapturedFrame& captured : batch) inOrder = inOrder && captured.frame.Id == next++;
    }
    pusher.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(capture.Dropped(), 0u);
}

}  // namespace
}  // namespace tessaline
