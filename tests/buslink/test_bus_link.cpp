/*
 * Tests for the bus link, run against scripted fake driver libraries: connection type 1 binds
 * libhalvend.so and type 2 binds libcorvane.so. Each fake logs its entry-point calls and written
 * frames, so the tests check the exact call order for opening, closing and failed opens. Sends are
 * checked from the point where SendFrame refuses bad fields or queues a frame, through the writer
 * thread that hands frames to the driver. The status word, the driver queue overrun and the
 * driver-thread events are checked as the rows and texts they leave on the recording user port.
 * The fixture's manual clock records the disconnect pause instead of sleeping.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FakeDriver.h"
#include "HeldWrites.h"
#include "ManualClock.h"
#include "RecordingUserPort.h"
#include "app/adapters/OpenFailureReason.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/DriverErrorText.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::FakeDriver;
using testing::ManualClock;
using testing::RecordingUserPort;

// Eight distinct bytes, so a test can tell whether all of them were copied or only the first Dlc.
constexpr std::uint8_t kData[8] = {1, 2, 3, 4, 5, 6, 7, 8};

class BusLinkTest : public ::testing::Test {
protected:
    RecordingUserPort user;
    ReceiveDispatch dispatch{user};
    FakeDriver corvane{"libcorvane.so"};
    FakeDriver halvend{"libhalvend.so"};
    ManualClock clock;
    // Built last, since it holds references to the port, the dispatch and the clock declared above
    // it.
    BusLink link{user, dispatch, FAKE_DRIVER_DIR, clock};
};

TEST_F(BusLinkTest, ConnectOpensTheAdapterInOrder) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    EXPECT_TRUE(link.BusConnected());
    // Three init calls in this order make up a successful open.
    EXPECT_THAT(corvane.Calls(), ElementsAre("UcanInitHwConnectControl", "UcanInitHardware", "UcanInitCan"));
    EXPECT_TRUE(user.Errors().empty());
}

TEST_F(BusLinkTest, DisconnectClosesInOrderAfterAPause) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    const std::size_t before = corvane.callCount();
    std::size_t callsAtPause = 0;
    // Captures the call count at the moment of the pause, which proves the pause comes before any
    // close call.
    clock.OnSleep([&] { callsAtPause = corvane.callCount(); });
    link.DisconnectBus();
    EXPECT_THAT(clock.Sleeps(), ElementsAre(std::chrono::milliseconds(50)));
    EXPECT_EQ(callsAtPause, before) << "the pause comes before the adapter is closed";
    EXPECT_FALSE(link.BusConnected());
    const auto calls = corvane.Calls();
    // The four close calls run in the reverse order of the three init calls, with UcanResetCan
    // added in front.
    ASSERT_EQ(calls.size(), before + 4);
    EXPECT_THAT(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
                ElementsAre("UcanResetCan", "UcanDeinitCan", "UcanDeinitHardware", "UcanDeinitHwConnectControl"));

    link.DisconnectBus();
    EXPECT_EQ(corvane.callCount(), before + 4) << "disconnect while disconnected calls nothing";
}

struct InitFailure {
    const char* failing;
    std::uint8_t code;
    std::vector<std::string> calls;
};

// A failed open releases hardware and connect control even when UcanInitHardware itself failed,
// but UcanDeinitCan is never called. Each failing code reaches the user as its DriverErrorText.
TEST_F(BusLinkTest, FailedInitReleasesWithoutDeinitCan) {
    const InitFailure cases[] = {
        {"UcanInitHardware", 3,
         {"UcanInitHwConnectControl", "UcanInitHardware", "UcanDeinitHardware", "UcanDeinitHwConnectControl"}},
        {"UcanInitCan", 5,
         {"UcanInitHwConnectControl", "UcanInitHardware", "UcanInitCan", "UcanDeinitHardware",
          "UcanDeinitHwConnectControl"}},
    };
    for (const auto& c : cases) {
        // Clears the previous case's scripted result and call log, so each case's Calls() holds
        // only its own open.
        corvane.reset();
        corvane.setResult(c.failing, c.code);
        RecordingUserPort failUser;
        ReceiveDispatch failDispatch{failUser};
        // A fresh link per case, built without the manual clock, so no state carries over from the
        // fixture's link.
        BusLink failLink{failUser, failDispatch, FAKE_DRIVER_DIR};
        failLink.SetConnectionType(2);
        EXPECT_FALSE(failLink.ConnectBus()) << c.failing;
        EXPECT_FALSE(failLink.BusConnected());
        EXPECT_EQ(corvane.Calls(), c.calls) << c.failing;
        EXPECT_THAT(failUser.Errors(), ElementsAre(DriverErrorText(c.code))) << c.failing;
    }
}

// The link knows the adapters only through their interface; what more there is
// to say of a failed open comes from whoever gave the explainer.
TEST_F(BusLinkTest, AFailedOpenAddsTheExplainersWordsAsTheAdaptersEvent) {
    std::vector<std::pair<int, UcanResult>> asked;
    // The explainer gets the connection type and driver code. Here it has words only for type 1,
    // and for type 2 it gives nothing to add.
    link.SetOpenFailureExplainer([&](int type, UcanResult code) -> std::optional<std::string> {
        asked.emplace_back(type, code);
        if (type == 1) return "the adapter is not yours";
        return std::nullopt;
    });
    halvend.setResult("UcanInitHardware", UCAN_ERR_HARDWARE);
    link.SetConnectionType(1);
    EXPECT_FALSE(link.ConnectBus());
    // The explainer's words come right after the driver's error text and are filed as an event,
    // not a second error.
    EXPECT_THAT(user.Journal(), ElementsAre("error: " + DriverErrorText(UCAN_ERR_HARDWARE),
                                            "event: the adapter is not yours"));
    EXPECT_EQ(user.Events().back().source, kSourceAdapter);

    corvane.setResult("UcanInitCan", UCAN_ERR_HARDWARE);
    link.SetConnectionType(2);
    EXPECT_FALSE(link.ConnectBus());
    EXPECT_EQ(user.Events().size(), 1u) << "nothing to add for this adapter";
    corvane.reset();
    // With the scripted failure cleared the open succeeds, and `asked` shows the explainer was not
    // called for it.
    ASSERT_TRUE(link.ConnectBus());
    EXPECT_EQ(asked, (std::vector<std::pair<int, UcanResult>>{{1, UCAN_ERR_HARDWARE}, {2, UCAN_ERR_HARDWARE}}))
        << "asked only when the open failed";
}

TEST_F(BusLinkTest, UnloadableLibrariesGiveCodeFourteen) {
    struct Case {
        const char* what;
        std::string directory;
        int type;
    };
    // Four different ways the library cannot be bound, and each gives the same single load error:
    // a library missing an entry point, a type outside 1 and 2 in either direction, and a folder
    // with no library.
    const Case cases[] = {
        {"library lacks UcanSetAcceptance", FAKE_DRIVER_DIR, 0},
        {"unknown connection type", FAKE_DRIVER_DIR, 3},
        {"negative connection type", FAKE_DRIVER_DIR, -1},
        {"no library file", "/nonexistent-driver-folder", 2},
    };
    // Gives type 0 a library file to find, so that its case fails on the missing entry point
    // rather than on a missing file.
    FakeDriver usbcan{"libusbcan32.so"};
    for (const auto& c : cases) {
        RecordingUserPort failUser;
        ReceiveDispatch failDispatch{failUser};
        BusLink failLink{failUser, failDispatch, c.directory};
        failLink.SetConnectionType(c.type);
        EXPECT_FALSE(failLink.ConnectBus()) << c.what;
        EXPECT_THAT(failUser.Errors(), ElementsAre(" Error on loading DLL")) << c.what;
    }
    EXPECT_TRUE(usbcan.Calls().empty()) << "no entry point of a refused library is called";
    EXPECT_TRUE(corvane.Calls().empty());
}

TEST_F(BusLinkTest, ReconnectAfterChangingTheTypeBindsTheOtherLibrary) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    // Arguments are priority, destination, source, register and flags; with no count and data the
    // frame carries no data bytes.
    EXPECT_EQ(link.SendFrame(3, 5, 63, 7, 0x80), UCAN_OK);
    link.DisconnectBus();
    link.SetConnectionType(1);
    ASSERT_TRUE(link.ConnectBus());
    EXPECT_EQ(link.SendFrame(3, 5, 63, 7, 0x80), UCAN_OK);
    // Waits for the writer thread, which writes the queued frame some time after SendFrame has
    // returned.
    ASSERT_TRUE(link.WaitUntilSent(5s));
    // Corvane got its frame even though the disconnect came right after the send: DisconnectBus
    // lets queued frames out before closing.
    EXPECT_EQ(corvane.writtenCount(), 1u) << "the disconnect let the first frame go out";
    EXPECT_EQ(halvend.writtenCount(), 1u);
    EXPECT_THAT(halvend.Calls(), ElementsAre("UcanInitHwConnectControl", "UcanInitHardware", "UcanInitCan",
                                             "UcanWriteCanMsg"));
}

TEST_F(BusLinkTest, SendFrameBuildsEchoesAndWritesTheRecord) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    ASSERT_EQ(link.SendFrame(3, 5, 63, 7, 0x68, 3, kData), UCAN_OK);
    ASSERT_EQ(link.SendFrame(3, 12, 63, 0, 0x80), UCAN_OK);
    ASSERT_TRUE(link.WaitUntilSent(5s));
    const auto frames = corvane.WrittenFrames();
    ASSERT_EQ(frames.size(), 2u);
    // Both ids come from the same priority and source, and they differ by destination, register
    // and flags. The flags also set the frame format: 0x68 gives 0x80 and 0x80 gives 0xC0.
    EXPECT_EQ(std::uint32_t{frames[0].Id}, 0x18BA3F07u);
    EXPECT_EQ(frames[0].FrameFormat, 0x80);
    EXPECT_EQ(frames[0].Dlc, 3);
    EXPECT_EQ(std::vector<std::uint8_t>(frames[0].Data, frames[0].Data + 8),
              std::vector<std::uint8_t>(kData, kData + 8))
        << "all eight bytes are copied whatever the count";
    EXPECT_EQ(std::uint32_t{frames[1].Id}, 0x19803F00u);
    EXPECT_EQ(frames[1].FrameFormat, 0xC0);
    EXPECT_EQ(frames[1].Dlc, 0);
    // Every frame handed to the driver is also echoed to the user port as Sent.
    const auto echoes = user.Echoes();
    ASSERT_EQ(echoes.size(), 2u);
    EXPECT_EQ(echoes[0].direction, FrameDirection::Sent);
    EXPECT_EQ(std::uint32_t{echoes[1].frame.Id}, 0x19803F00u);
}

TEST_F(BusLinkTest, SendFrameRefusesFieldsThatWouldSpillAndReportsCodeSeven) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    struct Case {
        const char* what;
        std::uint8_t pri, ds, sr, dlc;
    };
    // Each case goes one step past a field's range: priority 3, destination 5 and source 63 are
    // accepted elsewhere, and eight data bytes is the most a frame holds.
    const Case cases[] = {
        {"priority 4", 4, 5, 63, 0}, {"destination 64", 3, 64, 63, 0}, {"source 64", 3, 5, 64, 0},
        {"destination 255", 3, 255, 63, 0}, {"nine data bytes", 3, 5, 63, 9},
    };
    for (const auto& c : cases) {
        // A refused frame is neither queued, written nor echoed, and each refusal shows
        // DriverErrorText(7) once.
        EXPECT_EQ(link.SendFrame(c.pri, c.ds, c.sr, 1, 0x18, c.dlc, kData), UCAN_ERR_PARAMETER) << c.what;
    }
    EXPECT_EQ(corvane.writtenCount(), 0u);
    EXPECT_TRUE(user.Echoes().empty());
    EXPECT_EQ(user.Errors(), std::vector<std::string>(std::size(cases), DriverErrorText(7)));
}

TEST_F(BusLinkTest, SendWhileDisconnectedSendsNothing) {
    // Refused the same way before the first connect and after a disconnect.
    EXPECT_EQ(link.SendFrame(3, 5, 63, 7, 0x80), UCAN_ERR_NOT_INITIALIZED);
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    link.DisconnectBus();
    EXPECT_EQ(link.SendFrame(3, 5, 63, 7, 0x80), UCAN_ERR_NOT_INITIALIZED);
    EXPECT_EQ(corvane.writtenCount(), 0u);
    EXPECT_TRUE(user.Echoes().empty());
}

TEST_F(BusLinkTest, AFailedWriteIsShownWithTheDriverText) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    corvane.setResult("UcanWriteCanMsg", 10);
    // SendFrame only queues, so its result can't carry the write's failure; code 10 comes back
    // later as the driver's text from the writer.
    EXPECT_EQ(link.SendFrame(3, 5, 63, 7, 0x80), UCAN_OK) << "queued; the driver answers the writer";
    ASSERT_TRUE(link.WaitUntilSent(5s));
    EXPECT_THAT(user.Errors(), ElementsAre(" A request for the driver failed "));
}

// An adapter that takes nothing holds the writer in its first write: every send
// still returns at once, the queue refuses what it has no room for and counts it,
// and the frames go out in order once the adapter takes them again.
TEST_F(BusLinkTest, AStalledPortNeverHoldsUpASenderAndRefusedFramesAreCounted) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    // Holds every corvane write until Release, so the first frame sits in the writer while the
    // rest pile up in the queue.
    testing::HeldWrites held(corvane);
    const auto send = [&](std::size_t n) {
        // The frame's number goes into its first two bytes, low byte first, so the written order
        // can be checked later.
        const std::uint8_t data[8] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
        return link.SendFrame(3, 5, 63, 7, 0x18, 2, data);
    };
    ASSERT_EQ(send(0), UCAN_OK);
    // Only once frame 0 is inside the driver call can the queue be filled to exactly kCapacity.
    // Frame 0 itself is no longer in the queue.
    ASSERT_TRUE(held.WaitUntilHolding());
    for (std::size_t n = 1; n <= FrameSender::kCapacity; ++n) ASSERT_EQ(send(n), UCAN_OK) << n;
    // Frames 1 to kCapacity fill the queue; the next two are refused at once instead of blocking,
    // and only their count is kept.
    EXPECT_EQ(send(9998), UCAN_ERR_TX_QUEUE_FULL);
    EXPECT_EQ(send(9999), UCAN_ERR_TX_QUEUE_FULL);
    EXPECT_EQ(link.SendRefused(), 2u);
    EXPECT_TRUE(user.Errors().empty()) << "refusals are counted, not shown one by one";

    held.Release();
    ASSERT_TRUE(link.WaitUntilSent(10s));
    const auto frames = corvane.WrittenFrames();
    // The held frame plus the kCapacity queued ones; the two refused frames never reach the
    // driver.
    ASSERT_EQ(frames.size(), FrameSender::kCapacity + 1);
    for (std::size_t n = 0; n < frames.size(); ++n) {
        ASSERT_EQ(frames[n].Data[0] | frames[n].Data[1] << 8, static_cast<int>(n)) << "in the order sent";
    }
    EXPECT_EQ(user.Echoes().size(), frames.size()) << "only the frames that went to the driver are echoed";
}

// The frames of the disconnect command reach the driver before the adapter is
// closed, even from behind a slow write.
TEST_F(BusLinkTest, DisconnectLetsTheQueuedFramesOutBeforeClosing) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    // Each write takes 200 ms, so three frames are still queued when DisconnectBus begins.
    testing::HeldWrites slow(corvane, 200ms);
    ASSERT_EQ(link.SendFrame(3, 5, 63, 7, 0x80), UCAN_OK);
    ASSERT_TRUE(slow.WaitUntilHolding());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(link.SendFrame(3, 5, 63, 7, 0x80), UCAN_OK);
    link.DisconnectBus();
    const auto calls = corvane.Calls();
    const auto reset = std::find(calls.begin(), calls.end(), "UcanResetCan");
    // All four writes come before UcanResetCan, and none is dropped, since the default flush limit
    // outlasts 4 × 200 ms.
    EXPECT_EQ(std::count(calls.begin(), reset, "UcanWriteCanMsg"), 4);
    EXPECT_EQ(link.SendRefused(), 0u);
}

TEST_F(BusLinkTest, StatusWordShowsOneRowPerBitAndEndsWithTheHighest) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    const std::string tx = "Tx-buffer of the CAN controller is full";
    const std::string busOff = "Bus error: CAN controller has gone into Bus-Off state";

    // 0x0011 sets bits 0 and 4. Each call adds one event row per set bit, lowest bit first, and
    // the status text keeps the last one shown.
    corvane.setCanStatus(0x0011);
    link.ShowBusStatus();
    link.ShowBusStatus();
    using testing::EventRow;
    EXPECT_THAT(user.Events(), ElementsAre(EventRow{2, 253, tx}, EventRow{2, 253, busOff}, EventRow{2, 253, tx},
                                           EventRow{2, 253, busOff}));
    EXPECT_EQ(user.StatusTexts().back(), busOff);

    // Bit 10 alone shows no row and leaves the status text as it was.
    corvane.setCanStatus(0x0400);
    const auto statusCount = user.StatusTexts().size();
    link.ShowBusStatus();
    EXPECT_EQ(user.Events().size(), 4u) << "bits 10 to 15 are not shown";
    EXPECT_EQ(user.StatusTexts().size(), statusCount);

    // A zero word shows "No CAN errors" as status and adds no event row.
    corvane.setCanStatus(0);
    link.ShowBusStatus();
    EXPECT_EQ(user.StatusTexts().back(), "No CAN errors");
    EXPECT_EQ(user.Events().size(), 4u);
}

TEST_F(BusLinkTest, ADriverQueueOverrunIsRememberedAndShownOnce) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    EXPECT_FALSE(link.CheckDriverQueue());
    // 0x0040 reports the overrun, but the link learns of it only through CheckDriverQueue reading
    // the status.
    corvane.setCanStatus(0x0040);
    EXPECT_FALSE(link.DriverQueueOverrun()) << "known only once asked";
    EXPECT_TRUE(link.CheckDriverQueue());
    EXPECT_TRUE(link.CheckDriverQueue());
    corvane.setCanStatus(0);
    // Once seen, the overrun stays latched even after the status clears, and its event row is
    // added only the first time.
    EXPECT_TRUE(link.CheckDriverQueue()) << "frames once lost stay lost";
    EXPECT_TRUE(link.DriverQueueOverrun());
    EXPECT_THAT(user.Events(), ElementsAre(testing::EventRow{2, 253, "RcvQueue overrun"}));
}

TEST_F(BusLinkTest, DriverEventsFromTheDriverThread) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    // Six events give four status texts; event 3 sets the canStatus signal instead, and there is
    // no text for it.
    for (int e : {0, 1, 4, 5, 9, 3}) corvane.raiseEvent(static_cast<std::uint8_t>(e));
    ASSERT_TRUE(corvane.WaitIdle());
    EXPECT_THAT(user.StatusTexts(), ElementsAre("Hardware initialized", "Connected to CAN", "Disconnected from CAN",
                                                "Hardware deinitialized"));
    EXPECT_TRUE(dispatch.canStatus.TryTake()) << "event 3 sets CANstatus";
    // The callbacks ran on the fake driver's own thread, not on the test's.
    EXPECT_NE(corvane.callbackThread(), static_cast<std::uint64_t>(pthread_self()));
}

TEST_F(BusLinkTest, AdapterLossShowsTheMessageBoxFirst) {
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    corvane.raiseConnectEvent(7);
    corvane.raiseConnectEvent(6);
    corvane.raiseConnectEvent(8);
    ASSERT_TRUE(corvane.WaitIdle());
    // Losing the adapter (7) first raises the error box, then a status and an event. Reconnect (6)
    // and fatal loss (8) each give a status and an event.
    EXPECT_THAT(user.Journal(),
                ElementsAre("error: USB-CAN module is disconnected. Please close application.",
                            "status: USB-CAN module disconnected", "event: USB-CAN module disconnected",
                            "status: USB-CAN module connected", "event: USB-CAN module connected",
                            "status: Fatal USB-CAN module disconnection",
                            "event: Fatal USB-CAN module disconnection"));
    // None of these events disconnects the link.
    EXPECT_TRUE(link.BusConnected()) << "the workbench stays connected and asks the user to close";
    EXPECT_EQ(user.Events().front().source, 253);
}

}  // namespace
}  // namespace tessaline

namespace tessaline {
namespace {

TEST(OpenFailureReason, OnlyAnUnavailableUsbAdapterOrCanInterfaceAsksWhy) {
    const auto forbidden = [] { return std::optional<std::string>("not allowed"); };
    const auto down = [] { return std::optional<std::string>("down"); };
    const auto fine = [] { return std::optional<std::string>(); };
    // The two callables are asked for the reason. The first is used for type 1 and the second for
    // type 4, and their answer is returned as given, empty included.
    EXPECT_EQ(OpenFailureReason(1, UCAN_ERR_HARDWARE, forbidden, down), "not allowed");
    EXPECT_EQ(OpenFailureReason(1, UCAN_ERR_HARDWARE, fine, down), std::nullopt);
    EXPECT_EQ(OpenFailureReason(4, UCAN_ERR_HARDWARE, forbidden, down), "down");
    EXPECT_EQ(OpenFailureReason(4, UCAN_ERR_HARDWARE, forbidden, fine), std::nullopt);
    EXPECT_EQ(OpenFailureReason(2, UCAN_ERR_HARDWARE, forbidden, down), std::nullopt) << "the serial adapter";
    EXPECT_EQ(OpenFailureReason(3, UCAN_ERR_HARDWARE, forbidden, down), std::nullopt) << "the slcan adapter";
    // A library that could not be loaded gives no reason, even for type 1.
    EXPECT_EQ(OpenFailureReason(1, UCAN_ERR_LOAD_LIBRARY, forbidden, down), std::nullopt) << "no driver to ask";
}

}  // namespace
}  // namespace tessaline
