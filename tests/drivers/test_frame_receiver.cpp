// What the drivers that speak adapter packets hand on: frames, and a count of the
// packets that were none.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "frame_receiver.h"
#include "received_frames.h"

namespace ucan {
namespace {

std::atomic<int> statusEvents{0};

void CountStatusEvents(UcanHandle, std::uint8_t event) {
    if (event == UCAN_EVENT_STATUS) ++statusEvents;
}

TEST(FeedPackets, PacketsTooShortOrTooLongForAFrameAreDroppedAndCounted) {
    const std::vector<std::uint8_t> stream = {
        0xC0, 0x03, 0xC0,                                            // one byte
        0xC0, 0x01, 0xE4, 0x01, 0xC0,                                // three bytes
        0xC0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,        // sixteen bytes ...
        0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0xC0,        // ... dropped at the last
        0xC0, 0x02, 0x5C, 0x7E, 0x05, 0x11, 0x22, 0xC0,              // a frame
    };
    PacketDecoder decoder;
    ReceivedFrames frames;
    frames.SetEventCallback(CountStatusEvents);
    statusEvents = 0;
    FeedPackets(decoder, stream.data(), stream.size(), frames);

    CanFrame frame{};
    ASSERT_EQ(frames.Read(&frame), UCAN_OK);
    EXPECT_EQ(frame.Id, 0x1FEA3F02u);
    EXPECT_EQ(frames.Read(&frame), UCAN_WARN_NO_DATA) << "no frame made up from the others";
    EXPECT_GE(statusEvents.load(), 1) << "the caller is told to read the status";
    EXPECT_EQ(frames.Status().UsbStatus, 3);
    EXPECT_EQ(frames.Status().UsbStatus, 0) << "counted once";
}

}  // namespace
}  // namespace ucan
