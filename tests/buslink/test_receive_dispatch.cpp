/*
 * Tests for the receive side: frames scripted on the fake driver's receive thread raise the
 * receive event, and BusLink's callback drains them into ReceiveDispatch on that thread. The
 * dispatch's receive mode decides which frames go to rxQueue or errorQueue. After each drain it
 * sets at most one of its canAllMsg, canMsg and answerMsg signals, and it counts and echoes every
 * frame. Later tests cover FrameQueue's fixed capacity and how SetReceiveMode keeps the settings a
 * mode does not use.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "FakeDriver.h"
#include "RecordingUserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/FrameId.h"
#include "app/monitor/WatchList.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::DeviceFrame;
using testing::FakeDriver;
using testing::RecordingUserPort;

// An item with only device and register set, which are the fields the filters compare.
std::unique_ptr<MenuItemType> Item(std::uint8_t device, std::uint8_t reg) {
    auto item = std::make_unique<MenuItemType>();
    item->deviceId = device;
    item->regId = reg;
    return item;
}

// Empties the queue into a vector in queue order, which frees its room again.
std::vector<CanFrame> Taken(FrameQueue& queue) {
    std::vector<CanFrame> frames;
    queue.TakeAll([&](const CanFrame& f) { frames.push_back(f); });
    return frames;
}

// Frames travel the real path: the scripted driver's receive thread raises event 2,
// the link's callback runs the drain on that thread.
class ReceiveDispatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.SetConnectionType(2);
        // Connecting is what routes receive events from the driver into the dispatch.
        ASSERT_TRUE(link.ConnectBus());
    }
    void Receive(const std::vector<CanFrame>& frames) {
        // Waits for the driver thread to finish the drain, so the queues and signals are settled
        // before they are checked.
        driver.Deliver(frames);
        ASSERT_TRUE(driver.WaitIdle());
    }

    RecordingUserPort user;
    ReceiveDispatch dispatch{user};
    FakeDriver driver{"libcorvane.so"};
    BusLink link{user, dispatch, FAKE_DRIVER_DIR};
};

TEST_F(ReceiveDispatchTest, ModeZeroQueuesEveryFrameOfTheTargetRegister) {
    // OneRegister follows a register whatever the source, destination or frame format, so the
    // frame between two other nodes and the remote frame both pass.
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, 7);
    Receive({DeviceFrame(MakeFrameId(3, 20, 21, 7, 0), 2),                       // between two other nodes
             DeviceFrame(MakeFrameId(3, 5, 63, 7, 0xC0), 0, UCAN_FORMAT_REMOTE),  // remote
             DeviceFrame(MakeFrameId(3, 63, 5, 8, 0), 2),                         // other register
             DeviceFrame(MakeFrameId(3, 63, 5, 0x87, 0), 1)});                    // register byte 0x87 reads as 7
    const auto frames = Taken(dispatch.rxQueue);
    // The frame for register 8 is left out; the other three keep their delivery order.
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(FrameSource(frames[0]), 21);
    EXPECT_TRUE(FrameIsRequest(frames[1]));
    EXPECT_TRUE(dispatch.canAllMsg.TryTake());
    EXPECT_FALSE(dispatch.canAllMsg.TryTake()) << "one event per drain";
    EXPECT_FALSE(dispatch.canMsg.TryTake());
}

TEST_F(ReceiveDispatchTest, ErrorReportsGoToTheErrorQueueInEveryMode) {
    auto item = Item(4, 2);
    // Mode 9 is outside the enum, yet the error report still reaches errorQueue.
    const ReceiveMode modes[] = {ReceiveMode::OneRegister, ReceiveMode::Browsing, ReceiveMode::Idle,
                                 ReceiveMode::OneItem, static_cast<ReceiveMode>(9)};
    for (const ReceiveMode mode : modes) {
        dispatch.SetReceiveMode(mode, item.get(), nullptr, 2);
        Receive({DeviceFrame(MakeFrameId(3, 63, 4, 2, 0), 2)});
        // An error report never also lands in rxQueue and sets neither frame signal.
        EXPECT_EQ(Taken(dispatch.errorQueue).size(), 1u) << int(mode);
        EXPECT_EQ(dispatch.rxQueue.Size(), 0u) << int(mode);
        EXPECT_FALSE(dispatch.canAllMsg.TryTake()) << int(mode);
        EXPECT_FALSE(dispatch.canMsg.TryTake()) << int(mode);
    }
}

TEST_F(ReceiveDispatchTest, BrowsingQueuesWatchListTrafficAndSetsOneEvent) {
    auto first = Item(12, 0x21);
    auto second = Item(14, 0x05);
    WatchList watch;
    watch.Add(first.get());
    watch.Add(second.get());
    dispatch.SetReceiveMode(ReceiveMode::Browsing, nullptr, &watch);
    // The queued frames are the first item's answer, the other master's write to it and the second
    // item's answer. The frame with no data, the other register and the other device are left out.
    Receive({DeviceFrame(MakeFrameId(3, 63, 12, 0x21, 0), 2),   // answer of the first item
             DeviceFrame(MakeFrameId(3, 12, 30, 0x21, 0x18), 2), // another master writes to it
             DeviceFrame(MakeFrameId(3, 63, 12, 0x21, 0), 0),   // no data: never queued
             DeviceFrame(MakeFrameId(3, 63, 12, 0x22, 0), 2),   // other register
             DeviceFrame(MakeFrameId(3, 63, 14, 0x05, 0), 4),   // second item
             DeviceFrame(MakeFrameId(3, 63, 15, 0x05, 0), 4)}); // other device
    const auto frames = Taken(dispatch.rxQueue);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(FrameSource(frames[1]), 30);
    EXPECT_EQ(FrameSource(frames[2]), 14);
    EXPECT_TRUE(dispatch.canMsg.TryTake());
    // Three queued frames give a single canMsg.
    EXPECT_FALSE(dispatch.canMsg.TryTake()) << "set once after the drain, not per frame";
    EXPECT_FALSE(dispatch.canAllMsg.TryTake());
}

TEST_F(ReceiveDispatchTest, OneItemModeIgnoresTheWatchList) {
    auto current = Item(12, 0x21);
    auto watched = Item(14, 0x05);
    WatchList watch;
    watch.Add(watched.get());
    dispatch.SetReceiveMode(ReceiveMode::Browsing, nullptr, &watch);
    // Switching to OneItem leaves no list in force, so the watched item's frame is dropped and
    // only the current item's passes.
    dispatch.SetReceiveMode(ReceiveMode::OneItem, current.get());
    EXPECT_EQ(dispatch.FilterList(), nullptr);
    Receive({DeviceFrame(MakeFrameId(3, 63, 14, 0x05, 0), 4), DeviceFrame(MakeFrameId(3, 63, 12, 0x21, 0), 1)});
    const auto frames = Taken(dispatch.rxQueue);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(FrameSource(frames[0]), 12);
    EXPECT_TRUE(dispatch.canMsg.TryTake());
}

// The answer-driven reading's mode: what its interest wants, woken by an event of
// its own that the watch worker, waiting on "CANmsg", cannot take.
TEST_F(ReceiveDispatchTest, AnswersModeQueuesWhatItsListWantsAndSetsItsOwnEvent) {
    auto watched = Item(12, 0x21);
    WatchList wanted;
    wanted.Add(watched.get());
    dispatch.SetReceiveMode(ReceiveMode::Answers, nullptr, &wanted);
    Receive({DeviceFrame(MakeFrameId(3, 63, 12, 0x21, 0), 2), DeviceFrame(MakeFrameId(3, 63, 12, 0x22, 0), 2)});
    const auto frames = Taken(dispatch.rxQueue);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(FrameReg(frames[0]), 0x21);
    // Answers signals answerMsg only, so a worker waiting on canMsg or canAllMsg is not woken.
    EXPECT_TRUE(dispatch.answerMsg.TryTake());
    EXPECT_FALSE(dispatch.canMsg.TryTake());
    EXPECT_FALSE(dispatch.canAllMsg.TryTake());
}

TEST_F(ReceiveDispatchTest, IdleModeQueuesNothingButCountsAndEchoes) {
    dispatch.SetReceiveMode(ReceiveMode::Idle);
    // Two data frames and one remote frame; Idle queues none of them, not even to the error queue.
    Receive({DeviceFrame(MakeFrameId(3, 63, 12, 0, 0), 2), DeviceFrame(MakeFrameId(3, 63, 12, 1, 0), 2),
             DeviceFrame(MakeFrameId(3, 63, 12, 2, 0x80), 0, UCAN_FORMAT_REMOTE)});
    EXPECT_EQ(dispatch.rxQueue.Size(), 0u);
    EXPECT_EQ(dispatch.errorQueue.Size(), 0u);
    EXPECT_FALSE(dispatch.canMsg.TryTake());
    EXPECT_FALSE(dispatch.canAllMsg.TryTake());
    // All three are counted and echoed as Received.
    EXPECT_EQ(dispatch.TakeRxCount(), 3u);
    EXPECT_EQ(dispatch.TakeRxCount(), 0u) << "read and zeroed in one step";
    const auto echoes = user.Echoes();
    ASSERT_EQ(echoes.size(), 3u);
    EXPECT_EQ(echoes[2].direction, FrameDirection::Received);
}

TEST_F(ReceiveDispatchTest, DetachedRecordsAreNoLongerFollowed) {
    auto item = Item(12, 0x21);
    WatchList watch;
    watch.Add(item.get());
    dispatch.SetReceiveMode(ReceiveMode::Browsing, item.get(), &watch);
    // Clears both filter pointers and keeps the mode, so the item can be freed safely between
    // drains.
    dispatch.DetachFilter();
    item.reset();  // released as a menu reload would; the drain must not reach it
    EXPECT_EQ(dispatch.FilterItem(), nullptr);
    EXPECT_EQ(dispatch.FilterList(), nullptr);
    Receive({DeviceFrame(MakeFrameId(3, 63, 12, 0x21, 0), 2)});
    // With no filter left, Browsing lets nothing through.
    EXPECT_EQ(dispatch.rxQueue.Size(), 0u);
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Browsing);
}

TEST_F(ReceiveDispatchTest, EmptyDrainSetsNoEvent) {
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, 0);
    // A receive event with nothing to read sets no signal and leaves the count at zero.
    driver.raiseEvent(UCAN_EVENT_RECEIVE);
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_FALSE(dispatch.canAllMsg.TryTake());
    EXPECT_EQ(dispatch.RxCount(), 0u);
}

TEST_F(ReceiveDispatchTest, ConsumerWakesOnTheEventFromTheDriverThread) {
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, 1);
    driver.Deliver({DeviceFrame(MakeFrameId(3, 63, 9, 1, 0), 8)});
    // Blocks the test thread until the driver thread sets canAllMsg, at most five seconds.
    EXPECT_TRUE(dispatch.canAllMsg.Wait(5s));
    EXPECT_EQ(Taken(dispatch.rxQueue).size(), 1u);
}

TEST(FrameQueue, AFullQueueDropsNewFramesAndCountsThem) {
    FrameQueue queue;
    CanFrame frame{};
    // Time carries the push index, so the frames kept can be told from those dropped.
    for (std::size_t i = 0; i < FrameQueue::kCapacity + 2; ++i) {
        frame.Time = static_cast<std::uint32_t>(i);
        queue.Push(frame);
    }
    // The queue keeps kCapacity frames and counts the two extra ones as dropped.
    EXPECT_EQ(queue.Size(), FrameQueue::kCapacity);
    EXPECT_EQ(queue.Dropped(), 2u);
    std::uint32_t last = 0;
    queue.TakeAll([&](const CanFrame& f) { last = f.Time; });
    EXPECT_EQ(last, FrameQueue::kCapacity - 1) << "the oldest frames are kept, the newest dropped";
    queue.Push(frame);
    EXPECT_EQ(queue.Size(), 1u) << "room again once the consumer has taken them";
}

TEST(ReceiveSelector, ModesKeepTheParametersTheyDoNotUse) {
    RecordingUserPort user;
    ReceiveDispatch dispatch{user};
    auto item = Item(1, 2);
    WatchList watch;
    // A new dispatch starts Idle.
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Idle) << "idle from the start";
    dispatch.SetReceiveMode(ReceiveMode::Browsing, item.get(), &watch, 0);
    // OneRegister takes the register 7 and ignores the null item and list, so those from Browsing
    // remain.
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, 7);
    EXPECT_EQ(dispatch.FilterItem(), item.get());
    EXPECT_EQ(dispatch.FilterList(), &watch);
    EXPECT_EQ(dispatch.TargetReg(), 7);
    // Idle uses none of its arguments, so the 99 is not taken and register 7 remains.
    dispatch.SetReceiveMode(ReceiveMode::Idle, nullptr, nullptr, 99);
    EXPECT_EQ(dispatch.TargetReg(), 7);
    EXPECT_EQ(dispatch.FilterItem(), item.get());
    dispatch.SetReceiveMode(ReceiveMode::Browsing, item.get(), &watch);
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Browsing);
}

}  // namespace
}  // namespace tessaline
