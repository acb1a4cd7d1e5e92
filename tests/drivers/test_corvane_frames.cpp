// Frames both ways through the real driver and a pseudo-terminal.
#include <chrono>
#include <future>
#include <map>
#include <thread>

#include "adapter_codec.h"
#include "corvane_fixture.h"
#include "frame_literal.h"
#include "thread_probe.h"

namespace tessaline::testing {
namespace {

// Steady-clock milliseconds cut to 32 bits, so unsigned differences between two ticks stay right
// across wraparound.
std::uint32_t Tick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

TEST_F(CorvaneTest, EachWrittenFrameLeavesAsOnePacketAfterTheOpeningEnd) {
    Connect();
    CanFrame frames[] = {
        MakeFrame(0x18AABF02, 0x80, 2, {0xC0, 0x11}),
        MakeFrame(0x18AABF02, 0xC0, 0, {}),
        MakeFrame(0x1B6C3F5B, 0x80, 1, {0xDB}),
    };
    // Every accepted frame returns UCAN_OK; the expected bytes are the three packets in the order
    // written.
    for (CanFrame& f : frames) EXPECT_EQ(driver.writeCanMsg(0, &f), UCAN_OK);
    const Bytes expected = {0xC0, 0x02, 0x5C, 0xC5, 0x04, 0xDB, 0xDC, 0x11, 0xC0,  //
                            0xC0, 0x00, 0x5C, 0xC5, 0x05, 0xC0,                    //
                            0xC0, 0x01, 0x78, 0xDB, 0xDD, 0xB6, 0xDB, 0xDD, 0xC0};
    EXPECT_EQ(adapter.Receive(expected.size()), expected);
    // A null record is turned away with a warning instead of being dereferenced.
    EXPECT_EQ(driver.writeCanMsg(0, nullptr), UCAN_WARN_NULL_POINTER);
}

// The stream holds two hand-made packets and then 40 numbered ones, all sent in one write so the
// driver has to split them itself.
TEST_F(CorvaneTest, EveryReceivedPacketIsQueuedAndAnnouncedOnceOnTheReceiveThread) {
    Connect();
    Bytes stream = {0xC0, 0x02, 0x5C, 0x7E, 0x05, 0x11, 0x22, 0xC0,  // remote frame from node 0x3F... to 63
                    0xC0, 0x08, 0x5C, 0x7E, 0x04, 1, 2, 3, 4, 5, 6, 7, 8, 0x05, 0xC0};  // to node 5
    constexpr std::uint32_t kNumbered = 40;
    for (std::uint32_t n = 0; n < kNumbered; ++n) {
        const Bytes packet = NumberedPacket(n);
        stream.insert(stream.end(), packet.begin(), packet.end());
    }
    const std::uint32_t before = Tick();
    adapter.Send(stream);
    // One receive event per packet: 2 + 40 = 42.
    const std::size_t total = 2 + kNumbered;
    ASSERT_TRUE(EventLog::Instance().WaitForCount(total)) << EventLog::Instance().Count();
    const std::uint32_t after = Tick();

    CanFrame frame{};
    ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
    EXPECT_EQ(std::uint32_t{frame.Id}, 0x1FEA3F02u);
    EXPECT_EQ(frame.FrameFormat, 0xC0);
    EXPECT_EQ(frame.Dlc, 2);
    EXPECT_EQ(frame.Data[0], 0x11);
    EXPECT_EQ(frame.Data[1], 0x22);
    // With unsigned arithmetic, Time - before <= after - before holds only when Time lies between
    // the two ticks, even across a wrap; for example, before 0xFFFFFFF0, Time 0x5 and after 0x10
    // give 0x15 <= 0x20.
    EXPECT_LE(frame.Time - before, after - before) << "stamped with the tick count on arrival";
    ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
    EXPECT_EQ(std::uint32_t{frame.Id}, 0x18AA3F02u);
    EXPECT_EQ(frame.Data[7], 8);
    for (std::uint32_t n = 0; n < kNumbered; ++n) {
        ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
        EXPECT_EQ(NumberOf(frame), n);
        EXPECT_EQ(frame.Data[3], 0xC0);
        EXPECT_EQ(frame.Data[4], 0xDB);
        EXPECT_EQ(std::uint32_t{frame.Id}, 0x1FEA3F02u) << "destination 63 again";
    }
    // After all 42 reads the queue is empty.
    EXPECT_EQ(driver.readCanMsg(0, &frame), UCAN_WARN_NO_DATA);

    // The receive thread is stopped before the events are counted, so an event raised late or
    // after the stop would show up as a count above 42.
    ASSERT_EQ(driver.deinitCan(0), UCAN_OK);
    const auto events = EventLog::Instance().Events();
    ASSERT_EQ(events.size(), total) << "one event per frame, and no more once stopped";
    for (const auto& e : events) {
        EXPECT_EQ(e.event, UCAN_EVENT_RECEIVE);
        EXPECT_EQ(e.handle, 0);
        // Events must come from a thread other than the test's own, and every one from the same
        // thread.
        EXPECT_NE(e.thread, std::this_thread::get_id());
        EXPECT_EQ(e.thread, events.front().thread) << "all from the one receive thread";
    }
}

// Each frame is read before the next is sent, so the queue holds at most one frame while its
// indexes advance 501 times, from n = 0 to n = 500.
TEST_F(CorvaneTest, TheQueueIndexesWrapAfter500Frames) {
    Connect();
    CanFrame frame{};
    for (std::uint32_t n = 0; n <= 500; ++n) {
        adapter.Send(NumberedPacket(n));
        ASSERT_TRUE(EventLog::Instance().WaitForCount(n + 1)) << n;
        ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK) << n;
        ASSERT_EQ(NumberOf(frame), n);
    }
    EXPECT_EQ(driver.readCanMsg(0, &frame), UCAN_WARN_NO_DATA);
}

// Nobody reads here, so the queue fills: the frame that finds it full is lost,
// and the next status says so once.
TEST_F(CorvaneTest, AFullQueueDropsTheNewFrameAndTheStatusReportsTheOverrunOnce) {
    Connect();
    // Nothing reads here, so 499 frames fill the queue, and the next packet finds no room.
    for (std::uint32_t n = 0; n < 499; ++n) adapter.Send(NumberedPacket(n));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(499));
    adapter.Send(NumberedPacket(1000));  // no room: dropped, and nothing announces it but the status
    // Each call reads the status once; the second check shows that reading it also clears the
    // overrun bit.
    const auto statusWord = [&] {
        UcanStatus status{};
        EXPECT_EQ(driver.getStatus(0, &status), UCAN_OK);
        return std::uint16_t{status.CanStatus};
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::uint16_t word = 0;
    while ((word = statusWord()) == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(word, 0x0040) << "RcvQueue overrun";
    EXPECT_EQ(statusWord(), 0) << "reported once";

    CanFrame frame{};
    // Reading frame 0 frees one slot for frame 1001.
    ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
    adapter.Send(NumberedPacket(1001));  // room again
    // 500 events are 499 queued frames plus frame 1001; the dropped frame raised none.
    ASSERT_TRUE(EventLog::Instance().WaitForCount(500));
    // These 498 reads take frames 1 to 498, so the next read must yield 1001.
    for (std::uint32_t n = 1; n < 499; ++n) ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
    ASSERT_EQ(driver.readCanMsg(0, &frame), UCAN_OK);
    EXPECT_EQ(NumberOf(frame), 1001u) << "the dropped frame never appears";
}

// Four threads each write 250 frames. The writer's index sits in the id, and n sits in the first
// two data bytes, so each writer's order can be checked afterwards.
TEST_F(CorvaneTest, ConcurrentWritersNeverInterleavePackets) {
    Connect();
    constexpr std::uint32_t kWriters = 4;
    constexpr std::uint32_t kFramesEach = 250;
    const auto frameOf = [](std::uint32_t writer, std::uint32_t n) {
        return MakeFrame(0x18000000u | (writer << 21), 0x80, 8,
                     {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), 0xC0, 0xDB, 0xC0, 0xDB, 0xC0,
                      0xDB});
    };
    std::vector<std::thread> writers;
    for (std::uint32_t w = 0; w < kWriters; ++w) {
        writers.emplace_back([&, w] {
            for (std::uint32_t n = 0; n < kFramesEach; ++n) {
                CanFrame frame = frameOf(w, n);
                driver.writeCanMsg(0, &frame);
            }
        });
    }
    // The exact wire size comes from Encoded, so Receive knows how many bytes to wait for.
    std::size_t wireSize = 0;
    for (std::uint32_t w = 0; w < kWriters; ++w) {
        for (std::uint32_t n = 0; n < kFramesEach; ++n) wireSize += Encoded(frameOf(w, n)).size();
    }
    // Reading before the joins drains the port, so writers waiting for room can finish.
    const Bytes stream = adapter.Receive(wireSize);
    for (auto& t : writers) t.join();

    const std::vector<Bytes> packets = DecodedPackets(stream);
    ASSERT_EQ(packets.size(), kWriters * kFramesEach);
    std::map<std::uint32_t, std::uint32_t> nextOf;
    for (const Bytes& packet : packets) {
        // The writer's index comes back from the decoded packet; ASSERT_LT keeps a garbled index
        // from adding an entry to nextOf.
        const std::uint32_t writer = packet[2] & 0x3Fu;
        ASSERT_LT(writer, kWriters);
        // Each writer's packets must appear whole and in its own order 0, 1, 2, ...; any
        // interleaving would break the decoding or this match.
        ASSERT_EQ(packet, Unstuffed(frameOf(writer, nextOf[writer]))) << "writer " << writer;
        ++nextOf[writer];
    }
}

TEST_F(CorvaneTest, AWriteWaitsForRoomUntilItsWholePacketIsOut) {
    Connect();
    // Far more than a pseudo-terminal buffers, so the writer has to wait for room.
    constexpr std::uint32_t kFrames = 8000;
    const auto frameOf = [](std::uint32_t n) {
        return MakeFrame(0x18000000, 0x80, 8, {0xC0, 0xDB, 0xC0, 0xDB, static_cast<std::uint8_t>(n), 0xC0, 0xDB, 0xC0});
    };
    std::size_t wireSize = 0;
    for (std::uint32_t n = 0; n < kFrames; ++n) wireSize += Encoded(frameOf(n)).size();
    // The promise hands over the writer's kernel thread id, which WaitUntilIdle needs in order to
    // watch that thread.
    std::promise<pid_t> writerTid;
    std::thread writer([&] {
        writerTid.set_value(gettid());
        for (std::uint32_t n = 0; n < kFrames; ++n) {
            CanFrame frame = frameOf(n);
            driver.writeCanMsg(0, &frame);
        }
    });
    // Within the stall limit, after which the writer would give up its packet.
    EXPECT_TRUE(WaitUntilIdle(writerTid.get_future().get(), std::chrono::milliseconds(200), std::chrono::milliseconds(1500)))
        << "the writer sleeps while it waits for room";

    // The port is first drained here, so during the idle check above the writer was still held up
    // for room.
    const Bytes stream = adapter.Receive(wireSize);
    writer.join();
    EXPECT_EQ(stream.size(), wireSize);
    const std::vector<Bytes> packets = DecodedPackets(stream);
    ASSERT_EQ(packets.size(), kFrames);
    // The packets arrive in write order, each intact.
    for (std::uint32_t n = 0; n < kFrames; ++n) ASSERT_EQ(packets[n], Unstuffed(frameOf(n))) << n;
}

}  // namespace
}  // namespace tessaline::testing
