// The watch worker on the real receive path: frames from the scripted driver's
// receive thread, the drain, the queues, and GUI calls run by the test's thread.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "FakeDriver.h"
#include "ManualClock.h"
#include "RecordingUserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/DriverErrorText.h"
#include "app/buslink/BusFrame.h"
#include "app/buslink/FrameId.h"
#include "app/menus/PrintFormat.h"
#include "app/menus/ValueConvert.h"
#include "app/monitor/BrowserTread.h"
#include "app/monitor/LogSink.h"
#include "app/monitor/LogWriter.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::Each;
using testing::FakeDriver;
using testing::ManualClock;
using testing::RecordingUserPort;

// Builds a U16 item for one device and register. ParsePrintFormat must run after printFormat is
// set, because the tests rely on what it derives, such as the scale 10 that makes "%.1f" show 215
// as 21.5.
std::unique_ptr<MenuItemType> Item(std::uint8_t device, std::uint8_t reg, const char* format = "%d") {
    auto item = std::make_unique<MenuItemType>();
    item->deviceId = device;
    item->regId = reg;
    item->type = DataType::U16;
    item->printFormat = format;
    ParsePrintFormat(*item);
    return item;
}

// A u16 value as a device sends it to the workbench.
CanFrame ValueFrame(std::uint8_t device, std::uint8_t reg, std::uint16_t value) {
    // The value is sent little-endian, so 1234 = 0x04D2 becomes {0xD2, 0x04}. The frame goes from
    // the device to kPcNode with flags 0, unlike the 0xC0 requests that Requests counts.
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    return BusFrame(kPcNode, device, reg, 0, bytes, sizeof bytes);
}

class BrowserTreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.Advance(1h);  // a record's lastTime 0 lies far back, as with the steady clock
        link.SetConnectionType(2);
        ASSERT_TRUE(link.ConnectBus());
    }
    void TearDown() override {
        // Shutdown begins before Stop so that a worker waiting on an unrun GUI call can still end,
        // as the last test shows. The filter is detached and the bus disconnected only after the
        // worker has stopped, and worker is null in tests that failed before Start.
        user.BeginShutdown();
        if (worker) worker->Stop();
        dispatch.DetachFilter();
        link.DisconnectBus();
    }

    // What GUI update A does with the rows: takes their new texts.
    void Start() {
        // Counts the call and keeps any text handed to the current item's edit box. Under the
        // watch lock it copies each row that has a new value into shown as "value at time", then
        // clears valueText so that row is copied again only after a fresh value.
        BrowserTread::GuiCalls gui{[this](std::optional<std::string> editText) {
                                       ++guiUpdates;
                                       if (editText) edits.push_back(*editText);
                                       watch.Locked([&](WatchList::Guarded& g) {
                                           shown.resize(g.rows.size());
                                           for (std::size_t i = 0; i < g.rows.size(); ++i) {
                                               // An empty valueText means no new value since the
                                               // last update, so shown keeps that row's older text.
                                               if (g.rows[i].valueText.empty()) continue;
                                               shown[i] = g.rows[i].valueText + " at " + g.rows[i].timeText;
                                               g.rows[i].valueText.clear();
                                           }
                                       });
                                   },
                                   [this](std::vector<DeviceErrorReport> reports) {
                                       // Each report is stored as its mask and device under
                                       // errorReportsLock, since ErrorReports reads them from the
                                       // test's thread.
                                       std::lock_guard lock(errorReportsLock);
                                       for (const auto& r : reports) errorReports.push_back({r.mask, r.device});
                                   }};
        // The worker gets the fixture's user port, dispatch, link, watch list and clock through
        // Shared. It is declared last, so it is destroyed before any of them.
        worker = std::make_unique<BrowserTread>(BrowserTread::Shared{user, dispatch, link, watch, clock}, gui);
    }

    // A new row in mode for a new item.
    MenuItemType* Watch(std::uint8_t device, std::uint8_t reg, std::uint8_t mode, const char* format = "%d") {
        // records owns each item and the watch list gets only a pointer. Because records is
        // declared before watch and worker, the items outlive both.
        records.push_back(Item(device, reg, format));
        watch.Add(records.back().get(), mode);
        return records.back().get();
    }
    void StartBrowsing() {
        // The worker takes frames from the receive queue only in Browsing mode, as the test
        // outside browsing shows. No current item is set here, so only watch rows can match.
        dispatch.SetReceiveMode(ReceiveMode::Browsing, nullptr, &watch);
        Start();
    }

    void Receive(const std::vector<CanFrame>& frames) {
        driver.Deliver(frames);
        // Matching happens later on the worker, which is why the tests follow each Receive with a
        // WaitFor.
        ASSERT_TRUE(driver.WaitIdle());
    }

    // Runs GUI calls until the worker has made n more passes.
    bool Passes(std::uint64_t n) {
        // The target is taken from the count at the call, so n counts passes from now on. Waiting
        // through the user port lets queued GUI calls run meanwhile, and a pass that sends an
        // update needs that to finish.
        const std::uint64_t target = worker->Passes() + n;
        return user.WaitFor([&](const RecordingUserPort&) { return worker->Passes() >= target; });
    }

    // Listen requests (Fl 0xC0) written for device/reg.
    std::size_t Requests(std::uint8_t device, std::uint8_t reg) const {
        std::size_t n = 0;
        for (const CanFrame& f : driver.WrittenFrames()) {
            // The flags Rtr|R are the 0xC0 byte that StartListening sends; value frames and frames
            // for other registers are not counted.
            if (FrameDest(f) == device && FrameReg(f) == reg && FrameFlags(f) == (fl::Rtr | fl::R)) ++n;
        }
        return n;
    }

    std::vector<double> Samples() {
        // The samples are copied under the watch lock, so the test never reads them while the
        // worker appends.
        return watch.Locked([](const WatchList::Guarded& g) { return g.samples; });
    }

    RecordingUserPort user;
    ManualClock clock;
    ReceiveDispatch dispatch{user};
    FakeDriver driver{"libcorvane.so"};
    BusLink link{user, dispatch, FAKE_DRIVER_DIR, clock};
    std::vector<std::unique_ptr<MenuItemType>> records;
    // Each failure text the writer reports is added as an error event from kSourceUser.
    LogWriter logWriter{[this](const std::string& failure) { user.AddEvent(kEventError, kSourceUser, failure); }};
    WatchList watch;
    std::unique_ptr<BrowserTread> worker;

    // Touched by the GUI calls, on this thread.
    int guiUpdates = 0;
    std::vector<std::string> edits;
    std::vector<std::string> shown;
    // Handed over on the worker's thread.
    std::mutex errorReportsLock;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> errorReports;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> ErrorReports() {
        std::lock_guard lock(errorReportsLock);
        return errorReports;
    }
};

TEST_F(BrowserTreadTest, ValuesReachTheCurrentItemTheRowsAndTheSamplesOfRowOne) {
    auto current = Item(5, 8);
    // With "%.1f" the raw values 215 and 216 become 21.5 and 21.6.
    MenuItemType* scaled = Watch(12, 0x21, kWatchListen, "%.1f");  // scale 10
    Watch(14, 5, kWatchListen);
    // The same record is added again as row 2, so rows 0 and 2 share it while row 1 is device 14.
    watch.Add(scaled, kWatchListen);
    // The current item is not in the watch list, so its answer goes to the edit box and not to a
    // row.
    dispatch.SetReceiveMode(ReceiveMode::Browsing, current.get(), &watch);
    Start();
    worker->SetCurrentItem(current.get());
    // The worker's first pass sends an update at once, before any value has arrived.
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 1; }));

    Receive({ValueFrame(5, 8, 1234), ValueFrame(12, 0x21, 215), ValueFrame(14, 5, 7), ValueFrame(12, 0x21, 216)});
    // Samples come only from the first row, so two samples mean both values of register 0x21 have
    // been matched.
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Samples().size() == 2; }));
    // Just over the 100 ms between updates, so the next pass may send one.
    clock.Advance(101ms);
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 2; }));
    // The current item's 1234 reaches the edit box as text in its "%d" format.
    EXPECT_THAT(edits, ElementsAre("1234"));
    // The clock's time of day: 13:05:09.042 at its start, an hour on.
    EXPECT_EQ(shown[0], "21.6 at 14:05:09.042");
    EXPECT_EQ(shown[1], "7 at 14:05:09.042");
    // Only row 2's prefix is checked: it holds the same record as row 0, so its value text
    // matches.
    EXPECT_EQ(shown[2].substr(0, 4), "21.6") << "both rows of the record show its newest value";
    EXPECT_THAT(Samples(), ElementsAre(21.5, 21.6)) << "row 1 only, over its scale";
    EXPECT_EQ(user.Errors(), std::vector<std::string>{});
}

// The answer of the item that was current, matched before another item became
// current, must not reach the edit box of the new one: neither while it waits in
// the worker nor while its GUI update waits for the GUI thread.
TEST_F(BrowserTreadTest, AValueOfThePreviousCurrentItemIsNotHandedOverForTheNextOne) {
    auto first = Item(5, 8);
    auto second = Item(5, 15);
    dispatch.SetReceiveMode(ReceiveMode::Browsing, first.get(), &watch);
    Start();
    worker->SetCurrentItem(first.get());
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 1; }));

    // Waiting in the worker.
    Receive({ValueFrame(5, 8, 1234)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return first->ValueKnown(); }));
    // One full pass makes sure the worker has taken 1234 before the switch.
    ASSERT_TRUE(Passes(1));
    worker->SetCurrentItem(second.get());
    clock.Advance(101ms);
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 2; }));

    // Waiting for the GUI thread.
    worker->SetCurrentItem(first.get());
    Receive({ValueFrame(5, 8, 1235)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return ToInteger(first->Value()) == 1235; }));
    ASSERT_TRUE(Passes(1));
    clock.Advance(101ms);
    // WaitForGuiCall returns with the call still pending, so the switch below happens before
    // guiUpdates reaches 3.
    ASSERT_TRUE(user.WaitForGuiCall());
    worker->SetCurrentItem(second.get());
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 3; }));
    EXPECT_THAT(edits, ::testing::IsEmpty());

    // The new current item's own answer still comes through.
    dispatch.SetReceiveMode(ReceiveMode::Browsing, second.get(), &watch);
    Receive({ValueFrame(5, 15, 3000)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return second->ValueKnown(); }));
    ASSERT_TRUE(Passes(1));
    clock.Advance(101ms);
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 4; }));
    EXPECT_THAT(edits, ElementsAre("3000"));
}

TEST_F(BrowserTreadTest, GuiUpdatesComeAtMostEvery100msOfTheClock) {
    Watch(5, 8, kWatchListen);
    StartBrowsing();
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 1; })) << "the first pass updates";
    Receive({ValueFrame(5, 8, 1)});
    // Three passes after a value still send no update, because the clock has not moved since the
    // first one.
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(guiUpdates, 1) << "no time has passed on the clock";
    EXPECT_EQ(Samples().size(), 1u) << "matched all the same";
    clock.Advance(101ms);
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return guiUpdates == 2; }));
    // The clock stood at 14:05:09.042 when the value arrived, and the 101 ms advance does not
    // change the time shown.
    EXPECT_EQ(shown[0], "1 at 14:05:09.042") << "the time it arrived, not the time it was shown";
}

TEST_F(BrowserTreadTest, AListenRowThatNobodyAsksForStaysEmptyAndNothingIsSent) {
    // The row watches register 9 of device 5. The frames come from register 8 of device 5 and
    // register 9 of device 6, so neither matches.
    Watch(5, 9, kWatchListen);
    StartBrowsing();
    Receive({ValueFrame(5, 8, 1), ValueFrame(6, 9, 2)});
    clock.Advance(1s);
    ASSERT_TRUE(Passes(5));
    EXPECT_THAT(shown, Each(std::string{}));
    // Unlike a poll row, a listen row sends no requests of its own.
    EXPECT_TRUE(driver.WrittenFrames().empty());
}

TEST_F(BrowserTreadTest, APollRowAsksAgainAbout200msAfterItsLastValueOrRequest) {
    MenuItemType* polled = Watch(20, 10, kWatchPoll);
    StartBrowsing();
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Requests(20, 10) == 1; })) << "at once after adding";
    // 150 ms after the first request is under 200 ms, so three passes send nothing.
    clock.Advance(150ms);
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(Requests(20, 10), 1u);
    // At 210 ms after the first request, the second request follows.
    clock.Advance(60ms);
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Requests(20, 10) == 2; }));

    // A value counts as a sign of life: the next request waits 200 ms from it.
    clock.Advance(150ms);
    // The value arrives 150 ms after the second request.
    Receive({ValueFrame(20, 10, 3)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Samples().size() == 1; }));
    // This is 250 ms after the request but only 100 ms after the value, so no request goes out.
    clock.Advance(100ms);
    ASSERT_TRUE(Passes(3));
    EXPECT_EQ(Requests(20, 10), 2u);
    // Now 250 ms have passed since the value, and the third request goes out.
    clock.Advance(150ms);
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Requests(20, 10) == 3; }));
    EXPECT_EQ(polled->requestCount.load(), 3) << "every poll is a listen request";
}

TEST_F(BrowserTreadTest, RowOneFillsTheSampleBufferUpTo1000WhileNobodyTakesThem) {
    Watch(5, 8, kWatchListen);
    Watch(5, 9, kWatchListen);
    StartBrowsing();
    std::vector<CanFrame> frames;
    // Row 0 gets the values 0..1199, interleaved with 1200 values for row 1. Only row 0 feeds the
    // samples.
    for (std::uint16_t i = 0; i < 1200; ++i) {
        frames.push_back(ValueFrame(5, 8, i));
        frames.push_back(ValueFrame(5, 9, 60000));
    }
    Receive(frames);
    // An empty queue together with a full buffer means every frame has been matched.
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return dispatch.rxQueue.Size() == 0 && Samples().size() == 1000; }));
    ASSERT_TRUE(Passes(2));
    const auto samples = Samples();
    ASSERT_EQ(samples.size(), 1000u);
    // The buffer keeps the first 1000 samples, 0..999, and drops the 200 that follow, because
    // nothing takes them.
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 999) << "later samples dropped, none of row 2";
    EXPECT_EQ(watch.Locked([](const WatchList::Guarded& g) { return g.samplesDropped; }), 200u)
        << "and every dropped one counted";
}

// A scan or a block transfer owns the receive queue: the worker leaves it alone,
// but still polls, hands device errors over and shows bus status changes.
TEST_F(BrowserTreadTest, OutsideBrowsingOnlyPollingErrorsAndStatusGoOn) {
    MenuItemType* polled = Watch(20, 10, kWatchPoll);
    dispatch.SetReceiveMode(ReceiveMode::Browsing, nullptr, &watch);
    // The second SetReceiveMode moves the dispatch from Browsing to OneRegister with 10 and no
    // watch list.
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, 10);
    Start();
    // A frame from device 33 on register 2 carrying 0x0105 is expected back as an error report
    // with that mask and device.
    CanFrame report = ValueFrame(33, 2, 0x0105);
    Receive({ValueFrame(20, 10, 5), report});
    // A status event from the driver, whose expected text is CanStatusText(1).
    driver.setCanStatus(0x0002);
    driver.raiseEvent(UCAN_EVENT_STATUS);
    ASSERT_TRUE(driver.WaitIdle());
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort& u) {
        return !ErrorReports().empty() && Requests(20, 10) >= 1 && !u.statusTexts().empty() &&
               u.statusTexts().back() == CanStatusText(1);
    }));
    EXPECT_THAT(ErrorReports(), ElementsAre(std::pair<std::uint16_t, std::uint8_t>{0x0105, 33}));
    ASSERT_TRUE(Passes(3));
    // One of the two frames is still queued: the error report was taken, but the value for the
    // poll row was not.
    EXPECT_EQ(dispatch.rxQueue.Size(), 1u) << "left for the transfer";
    // No GUI update runs outside Browsing, not even the first one.
    EXPECT_EQ(guiUpdates, 0);
    EXPECT_FALSE(polled->ValueKnown());
}

TEST_F(BrowserTreadTest, ALogWriteFailureIsReportedOnceAndValuesKeepComing) {
    Watch(5, 8, kWatchListen);
    std::string failure;
    // Writes to /dev/full fail for lack of space, so every log write after opening fails.
    auto full = CreateLogFile("/dev/full", failure);
    ASSERT_NE(full, nullptr) << failure;
    // The log is started under the same watch lock that guards the rest of Guarded.
    watch.Locked([&](WatchList::Guarded& g) { g.log.Start(logWriter, std::move(full)); });
    StartBrowsing();
    Receive({ValueFrame(5, 8, 1), ValueFrame(5, 8, 2), ValueFrame(5, 8, 3)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Samples().size() == 3; }));
    // A second batch after the first failure still adds a sample and still leaves a single event.
    Receive({ValueFrame(5, 8, 4)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Samples().size() == 4; }));
    // Events are checked only after the writer has finished, so a late second report would be
    // caught.
    ASSERT_TRUE(logWriter.WaitUntilWritten(5s));
    const auto events = user.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, kEventError);
    EXPECT_EQ(events[0].source, kSourceUser);
    EXPECT_THAT(events[0].text, ::testing::HasSubstr("/dev/full"));
    // The failure does not end the log.
    EXPECT_TRUE(watch.Locked([](const WatchList::Guarded& g) { return g.log.Active(); }));
}

// The view shows the newest value of a row at each update; a tool that wants every
// value gets them all, in arrival order, and no more than it has room for.
TEST_F(BrowserTreadTest, EveryArrivalWaitsForItsTakerWhileWanted) {
    Watch(5, 8, kWatchListen);
    Watch(5, 9, kWatchListen);
    StartBrowsing();
    Receive({ValueFrame(5, 8, 1)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Samples().size() == 1; }));
    // Before Want(true), arrivals are not kept at all.
    EXPECT_TRUE(watch.Locked([](WatchList::Guarded& g) { return g.arrivals.TakeAll(); }).empty()) << "not wanted";

    watch.Locked([](WatchList::Guarded& g) { g.arrivals.Want(true); });
    // Rows 0, 1, 0 arrive in that order. Arrivals keep each value in order, while a view update
    // would show only row 0's newest.
    Receive({ValueFrame(5, 8, 2), ValueFrame(5, 9, 7), ValueFrame(5, 8, 3)});
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return Samples().size() == 3; }));
    const auto arrivals = watch.Locked([](WatchList::Guarded& g) { return g.arrivals.TakeAll(); });
    ASSERT_EQ(arrivals.size(), 3u);
    EXPECT_EQ(arrivals[0].row, 0u);
    EXPECT_EQ(arrivals[0].value, "2");
    EXPECT_EQ(arrivals[1].row, 1u);
    EXPECT_EQ(arrivals[1].value, "7");
    EXPECT_EQ(arrivals[2].value, "3");
    EXPECT_EQ(arrivals[2].time.size(), 12u) << "hh:mm:ss.zzz";

    // A separate WatchArrivals shows the bound: kCapacity + 1 adds keep kCapacity entries and
    // count the extra one in Dropped.
    WatchArrivals full;
    full.Want(true);
    for (std::size_t i = 0; i <= WatchArrivals::kCapacity; ++i) full.Add(0, "t", "v");
    EXPECT_EQ(full.TakeAll().size(), WatchArrivals::kCapacity);
    EXPECT_EQ(full.Dropped(), 1u) << "counted, not lost without a word";
}

TEST_F(BrowserTreadTest, StopEndsTheWorkerWhileItsGuiCallIsNeverRun) {
    StartBrowsing();
    ASSERT_TRUE(user.WaitForGuiCall()) << "the first pass waits for its GUI update";
    user.BeginShutdown();
    // Stop returns even though the pending GUI call was never run, because shutdown began first.
    worker->Stop();
    EXPECT_EQ(guiUpdates, 0);
}

}  // namespace
}  // namespace tessaline
