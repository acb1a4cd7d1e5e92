// Stopping and restarting the receive thread, and a port that disappears.
#include <future>

#include "adapter_codec.h"
#include "corvane_fixture.h"
#include "thread_probe.h"

namespace tessaline::testing {
namespace {

// The driver's close sequence as bytes, to compare with what arrives at the adapter.
const Bytes kCloseSequence(std::begin(ucan::kCloseSequence), std::end(ucan::kCloseSequence));

TEST_F(CorvaneTest, DeinitCanWaitsForTheReceiveThreadBeforeTheCloseSequence) {
    Connect();
    // The next event callback blocks inside the receive thread until Release.
    EventLog::Instance().HoldNext();
    adapter.Send(NumberedPacket(1));
    ASSERT_TRUE(EventLog::Instance().WaitUntilHeld()) << "the receive thread is inside the event callback";

    // deinitCan is expected to block, so it runs on its own thread and the test can watch it.
    auto stopped = std::async(std::launch::async, [&] { return driver.deinitCan(0); });
    // For 200 ms no byte may arrive, so the close sequence waits until the receive thread has
    // stopped.
    EXPECT_TRUE(adapter.Silent(std::chrono::milliseconds(200))) << "nothing is sent while the thread still runs";
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "UcanDeinitCan waits for the receive thread";

    EventLog::Instance().Release();
    // Only after the release does deinitCan return, and the close sequence follows.
    EXPECT_EQ(stopped.get(), UCAN_OK);
    EXPECT_EQ(adapter.Receive(kCloseSequence.size()), kCloseSequence);
}

TEST_F(CorvaneTest, FramesQueuedBeforeDeinitCanStayReadableUntilTheNextInitCan) {
    Connect();
    adapter.Send(NumberedPacket(10));
    adapter.Send(NumberedPacket(11));
    adapter.Send(NumberedPacket(12));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(3));
    // Three frames are queued before the stop; the first of them is read back below.
    ASSERT_EQ(driver.deinitCan(0), UCAN_OK);
    EXPECT_EQ(adapter.Receive(kCloseSequence.size()), kCloseSequence);

    CanFrame frame{};
    ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
    EXPECT_EQ(NumberOf(frame), 10u);

    // CAN is restarted while the hardware stays open; the restart sends the opening byte again and
    // empties what was left in the queue.
    ASSERT_EQ(driver.initCan(0, 0x00, 0x14, 0xFFFFFFFF, 0), UCAN_OK) << "again, without closing the hardware";
    EXPECT_EQ(adapter.Receive(1), Bytes{ucan::kEnd}) << "the single opening END again";
    EXPECT_EQ(driver.readCanMsg(0, &frame), UCAN_WARN_NO_DATA) << "InitCan empties the queue";

    adapter.Send(NumberedPacket(13));
    // The event log keeps counting from before, so the new frame makes four.
    ASSERT_TRUE(EventLog::Instance().WaitForCount(4)) << "the new receive thread delivers";
    ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
    EXPECT_EQ(NumberOf(frame), 13u);
}

TEST_F(CorvaneTest, AHungUpPortParksTheReceiveThreadUntilDeinitCan) {
    Connect();
    adapter.Send(NumberedPacket(1));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(1));
    // The thread id recorded with the first event identifies the receive thread to the probes.
    const pid_t receiveThread = EventLog::Instance().Events().front().tid;
    ASSERT_TRUE(WaitUntilIdle(receiveThread)) << "a quiet port lets the thread sleep";

    adapter.HangUp();
    // A hung-up tty makes every wait on it return at once: a thread that kept
    // waiting on it would spin.
    EXPECT_TRUE(WaitUntilIdle(receiveThread)) << "after the hang-up the thread uses no CPU";

    EXPECT_EQ(driver.deinitCan(0), UCAN_OK);
    // The thread that sat idle on a hung-up port must still end on the stop request.
    EXPECT_TRUE(WaitUntilEnded(receiveThread)) << "and it ends on the stop request";
    EXPECT_EQ(driver.deinitHardware(0), UCAN_OK);
    CanFrame frame{};
    // The queue outlives deinitCan and deinitHardware, so the frame from before the hang-up can
    // still be read.
    ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK) << "the frame from before the hang-up is still there";
    EXPECT_EQ(NumberOf(frame), 1u);
}

}  // namespace
}  // namespace tessaline::testing
