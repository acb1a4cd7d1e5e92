// The Workbench facade as a window or a tool drives it, against the virtual bench
// through libcorvane.so: connect, scan, load, read, browse, write, disconnect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "BenchSession.h"
#include "RecordingUserPort.h"
#include "RegisterValue.h"
#include "VirtualBus.h"
#include "app/Workbench.h"
#include "app/buslink/DriverLibrary.h"
#include "app/buslink/FrameId.h"
#include "app/menus/CsvWriter.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::EventRow;
using testing::RecordingUserPort;

// Every test starts the default bench and sets connection type 2 before the test body runs.
// TearDown lets a worker that is waiting on the user port go.
class WorkbenchOnBench : public ::testing::Test {
protected:
    void SetUp() override {
        const auto error = session.Start(std::string(BENCH_DIR) + "/default.json");
        ASSERT_FALSE(error) << *error;
        workbench.SetConnectionType(2);
    }
    // The worker may wait for a GUI call that nobody runs any more.
    void TearDown() override { user.BeginShutdown(); }

    // Ticks as a tool's loop does until the procedure rests (Hidden or Choosing).
    void RunUntilRest() {
        // At most 3000 ticks of up to 100 ms each. WaitForWork may return early, so the loop
        // usually ends well before that.
        for (int tick = 0; tick < 3000; ++tick) {
            const auto phase = workbench.CurrentPhase();
            if (phase == Workbench::Phase::Hidden || phase == Workbench::Phase::Choosing) return;
            workbench.WaitForWork(100ms);
            workbench.Tick();
        }
        ADD_FAILURE() << "the procedure never came to rest";
    }

    void ConnectAndLoadAll() {
        ASSERT_TRUE(workbench.Connect()) << ::testing::PrintToString(user.Errors());
        RunUntilRest();
        // A finished scan leaves the procedure in Choosing, where it waits for a load.
        ASSERT_EQ(workbench.CurrentPhase(), Workbench::Phase::Choosing);
        workbench.Load({5, 12, 20, 33});
        RunUntilRest();
        // Tests built on this helper rely on every listed device's menu and error list being
        // loaded.
        ASSERT_EQ(workbench.Capture().LoadFailures(), 0);
    }

    // A linear search of the records. It throws instead of returning, so a wrong (device,
    // register) pair fails the test at once.
    MenuItemType& Item(std::uint8_t device, std::uint8_t reg) {
        for (const auto& item : workbench.Items()) {
            if (item->deviceId == device && item->regId == reg) return *item;
        }
        throw std::runtime_error("no such item");
    }

    // Runs GUI calls until pred() holds on this thread.
    template <typename Pred>
    bool Until(Pred pred, std::chrono::milliseconds timeout = 10s) {
        // pred checks the test's own state, so the RecordingUserPort argument is ignored.
        return user.WaitFor([&](const RecordingUserPort&) { return pred(); }, timeout);
    }

    template <typename F>
    auto OnBus(F&& f) {
        // Returns what f returns, so a test can read bench state such as listeners or values from
        // the bus.
        return session.OnBus(std::forward<F>(f));
    }

    testing::BenchSession session;  // outlives the connection
    // user is declared before workbench, which holds it, so it is built first and destroyed last.
    RecordingUserPort user;
    Workbench workbench{user, ProgramDirectory()};
};

// A window that goes before the workbench takes its listener away with it.
TEST(WorkbenchMonitorListeners, ARemovedListenerIsNoLongerCalled) {
    // No bench session is started here: adding and removing listeners needs no connection.
    RecordingUserPort user;
    Workbench workbench(user, ProgramDirectory());
    int first = 0;
    int second = 0;
    const auto firstId = workbench.OnMonitorUpdate([&] { ++first; });
    workbench.OnMonitorUpdate([&] { ++second; });
    workbench.ShowWatch(true);
    // Showing the watch calls each registered listener once.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    workbench.RemoveMonitorListener(firstId);
    workbench.ShowWatch(false);
    EXPECT_EQ(first, 1);
    // After removal only the second listener counts on, and hiding the watch may call it more than
    // once.
    EXPECT_GT(second, 1);
}

// Devices that answer each read twice (or two devices at one address): only the
// first answer to the register being read moves the reading on, so none is skipped.
// The tools' load moves the blocks of every device at once, and leaves the same
// records, error list entries and blocks as the window's load, one block after the other.
TEST_F(WorkbenchOnBench, TheToolsLoadSideBySideLeavesWhatTheWindowsLoadLeaves) {
    ConnectAndLoadAll();
    // Snapshots taken after the window's load. The tools' load must reproduce each of them.
    const std::string records = CsvText(workbench.Items(), "");
    const ErrorItemList errors = workbench.Errors();
    const auto blocks = workbench.Capture().Blocks();
    const auto version = workbench.ItemsVersion();

    ASSERT_TRUE(workbench.LoadByAnswers({5, 12, 20, 33}));
    EXPECT_FALSE(workbench.LoadByAnswers({5})) << "one load at a time";
    // Up to 1000 ticks of up to 100 ms, stopping as soon as the answer-driven load is no longer
    // running.
    for (int tick = 0; tick < 1000 && workbench.AnswerDrivenRunning(); ++tick) {
        workbench.WaitForWork(100ms);
        workbench.Tick();
    }
    ASSERT_FALSE(workbench.AnswerDrivenRunning());
    // A higher version shows that the records were rebuilt, so the equal CSV below is not simply
    // the old list left in place.
    EXPECT_GT(workbench.ItemsVersion(), version);
    EXPECT_EQ(CsvText(workbench.Items(), ""), records);
    ASSERT_EQ(workbench.Errors().size(), errors.size());
    for (std::size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(workbench.Errors()[i].deviceId, errors[i].deviceId);
        EXPECT_EQ(workbench.Errors()[i].errorMask, errors[i].errorMask);
        EXPECT_EQ(workbench.Errors()[i].errorText, errors[i].errorText);
    }
    ASSERT_EQ(workbench.Capture().Blocks().size(), blocks.size());
    for (const auto& [id, loaded] : blocks) {
        EXPECT_EQ(workbench.Capture().Blocks().at(id).menuList, loaded.menuList) << int(id);
        EXPECT_EQ(workbench.Capture().Blocks().at(id).errorList, loaded.errorList) << int(id);
    }
    EXPECT_EQ(workbench.Capture().LoadFailures(), 0);
    // Neither "no list" event may appear, so no device lost a block because two loads ran at once.
    for (const EventRow& row : user.Events()) {
        EXPECT_NE(row.text, kNoMenuListText);
        EXPECT_NE(row.text, kNoErrorListText);
    }

    // While LOADTEST's menu list came, the pump's blocks moved too.
    const bool sideBySide = OnBus([](bench::VirtualBus& bus) {
        // Searches the log backwards for the last workbench request to device 33, register 1, with
        // Rtr | R flags. Its base() points just after that request, and the range ends at the
        // first empty frame from 33 on register 1. A workbench frame to device 5, register 4,
        // inside that range shows that the two devices' blocks moved together.
        const auto& log = bus.Log();
        const auto isRequest = [](const bench::BusRecord& r) {
            return r.origin == bench::FrameOrigin::Workbench && FrameDest(r.frame) == 33 && FrameReg(r.frame) == 1 &&
                   FrameFlags(r.frame) == (fl::Rtr | fl::R);
        };
        const auto request = std::find_if(log.rbegin(), log.rend(), isRequest).base();
        const auto end = std::find_if(request, log.end(), [](const bench::BusRecord& r) {
            return FrameSource(r.frame) == 33 && FrameReg(r.frame) == 1 && r.frame.Dlc == 0;
        });
        return std::any_of(request, end, [](const bench::BusRecord& r) {
            return r.origin == bench::FrameOrigin::Workbench && FrameDest(r.frame) == 5 && FrameReg(r.frame) == 4;
        });
    });
    EXPECT_TRUE(sideBySide);
}

TEST_F(WorkbenchOnBench, ReadingEveryRegisterSkipsNoneWhenEachAnswerComesTwice) {
    ConnectAndLoadAll();
    // The fault is set only after the load, so it affects the reading and not the menu download.
    OnBus([](bench::VirtualBus& bus) {
        for (std::size_t i = 0; i < bus.DeviceCount(); ++i) bus.DeviceByIndex(i).Faults().answerTwice = true;
    });
    ASSERT_TRUE(workbench.ReadAllRegisters());
    RunUntilRest();
    EXPECT_THAT(user.Errors(), ::testing::IsEmpty());
    std::vector<std::string> unread;
    for (const auto& item : workbench.Items()) {
        // deviceName + name makes any register left unread easy to name in the failure message.
        if (!item->IsGroupHeader() && !item->ValueKnown()) unread.push_back(item->deviceName + item->name);
    }
    EXPECT_THAT(unread, ::testing::IsEmpty());
}

TEST_F(WorkbenchOnBench, ConnectScansLoadsReadsAndDisconnectKeepsTheTree) {
    ConnectAndLoadAll();
    // The devices' own error rows (the valve starts with one) come from their addresses.
    std::vector<EventRow> workbenchRows;
    for (const EventRow& row : user.Events()) {
        // Only rows from kSourceUser are kept, because the devices' own error rows come in under
        // their addresses.
        if (row.source == kSourceUser) workbenchRows.push_back(row);
    }
    EXPECT_THAT(workbenchRows, ElementsAre(EventRow{0, 255, "Connected"})) << "after the scan, before any load";
    EXPECT_GE(workbench.Items().size(), 150u);
    // No node stays current once the load has finished.
    EXPECT_EQ(workbench.Capture().CurrentNode(), kNoNode);

    ASSERT_TRUE(workbench.ReadAllRegisters());
    RunUntilRest();
    EXPECT_THAT(user.Errors(), ::testing::IsEmpty());
    EXPECT_TRUE(std::all_of(workbench.Items().begin(), workbench.Items().end(),
                            [](const auto& item) { return item->IsGroupHeader() || item->ValueKnown(); }));
    const ReceiveCounters counters = workbench.Counters();
    // More frames were received than there are records, and none of them were dropped on the way
    // in.
    EXPECT_GT(counters.received, workbench.Items().size());
    EXPECT_EQ(counters.Dropped(), 0u);
    EXPECT_FALSE(counters.driverQueueOverrun);

    // Echoes recorded before the disconnect are skipped, so only the frames the disconnect sends
    // are counted.
    const std::size_t sentBefore = user.Echoes().size();
    const std::size_t items = workbench.Items().size();
    workbench.Disconnect();
    EXPECT_FALSE(workbench.Connected());
    EXPECT_EQ(user.Events().back(), (EventRow{1, 255, "Disconnected"}));
    EXPECT_EQ(workbench.Items().size(), items) << "the last values stay browsable";
    std::vector<std::uint8_t> reportsOff;
    const auto echoes = user.Echoes();
    for (std::size_t i = sentBefore; i < echoes.size(); ++i) {
        const CanFrame& f = echoes[i].frame;
        // A sent frame on register 2 with the bare Rtr flag counts as an error-reports-off request
        // for its destination.
        if (echoes[i].direction == FrameDirection::Sent && FrameReg(f) == 2 && FrameFlags(f) == fl::Rtr) {
            reportsOff.push_back(FrameDest(f));
        }
    }
    EXPECT_THAT(reportsOff, ElementsAre(5, 12, 20, 33)) << "error reports off, in table order";
}

// A window's disconnect: it returns unconnected at once, the adapter closes behind
// the error-reports-off frames, and a tick adds "Disconnected" once it has closed.
TEST_F(WorkbenchOnBench, ABackgroundDisconnectAddsDisconnectedOnceTheAdapterIsClosed) {
    ConnectAndLoadAll();
    const auto disconnectedRows = [&] {
        const auto rows = user.Events();
        return std::count(rows.begin(), rows.end(), EventRow{1, 255, "Disconnected"});
    };
    // BeginDisconnect returns unconnected at once. The "Disconnected" row only comes from a later
    // tick, after the adapter has closed.
    workbench.BeginDisconnect();
    EXPECT_FALSE(workbench.Connected());
    EXPECT_EQ(disconnectedRows(), 0) << "not before the adapter is closed";
    // Up to 500 ticks of up to 10 ms, stopping at the first "Disconnected" row.
    for (int tick = 0; tick < 500 && disconnectedRows() == 0; ++tick) {
        workbench.WaitForWork(10ms);
        workbench.Tick();
    }
    EXPECT_FALSE(workbench.Closing());
    EXPECT_EQ(disconnectedRows(), 1);
    // One more tick must not add the row again.
    workbench.Tick();
    EXPECT_EQ(disconnectedRows(), 1) << "added once";
    EXPECT_EQ(workbench.Counters().sendRefused, 0u) << "the error-reports-off frames all went out";

    ASSERT_TRUE(workbench.Connect(false)) << "the closed adapter opens again";
    workbench.Disconnect();
    // A plain Disconnect adds its row before it returns, which makes two rows in all.
    EXPECT_EQ(disconnectedRows(), 2);
}

TEST_F(WorkbenchOnBench, SelectingMovesListeningAndWritesReachTheDevice) {
    ConnectAndLoadAll();
    MenuItemType& first = Item(5, 8);
    MenuItemType& second = Item(5, 9);
    // Reads the bench device's listener set for a register through the bus, so the check sees what
    // the device itself holds.
    const auto listeners = [&](std::uint8_t reg) {
        return OnBus([&](bench::VirtualBus& bus) { return bus.DeviceAt(5)->Listeners(reg); });
    };
    workbench.SelectItem(&first);
    EXPECT_EQ(workbench.CurrentItem(), &first);
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return !listeners(8).empty(); }, 5s));
    workbench.SelectItem(&second);
    // Selecting the second item must take listening away from register 8 and give it to register
    // 9.
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return listeners(8).empty() && !listeners(9).empty(); },
                             5s));
    // Selecting an item only listens: no request for the first item's value was counted.
    EXPECT_EQ(first.requestCount.load(), 0);

    workbench.WriteValue(second, "2222", false);  // the speed setpoint
    const auto benchValue = [&] {
        // Reads the bench's own value of register 9, so the write is checked where it lands and
        // not in the workbench.
        return OnBus([&](bench::VirtualBus& bus) { return *bus.DeviceAt(5)->Value(9, bench::BenchTime{0}); });
    };
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return benchValue() == bench::RegisterValue(std::int64_t{2222}); },
                             5s));

    workbench.RefreshMenu();
    // RefreshMenu clears the current item and the records before it returns. The reload then ends
    // in Choosing with one device line for each of the 4 devices.
    EXPECT_EQ(workbench.CurrentItem(), nullptr) << "dropped before the records go";
    EXPECT_TRUE(workbench.Items().empty());
    RunUntilRest();
    EXPECT_EQ(workbench.CurrentPhase(), Workbench::Phase::Choosing);
    EXPECT_EQ(workbench.Capture().DeviceLines().size(), 4u);
}

TEST_F(WorkbenchOnBench, ARegisterThatNeverAnswersEndsTheReadingAndStaysUnknown) {
    ConnectAndLoadAll();
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(12)->Faults().noValues = true; });
    ASSERT_TRUE(workbench.ReadAllRegisters());
    RunUntilRest();
    EXPECT_THAT(user.Errors(), ElementsAre("Timeout on reading registers"));
    EXPECT_TRUE(workbench.Capture().ReadAllTimedOut());
    const auto& items = workbench.Items();
    // The first real register of device 12. Everything before it in the list must have been read
    // before the time-out.
    const auto heater = std::find_if(items.begin(), items.end(),
                                     [](const auto& item) { return item->deviceId == 12 && !item->IsGroupHeader(); });
    ASSERT_NE(heater, items.end());
    EXPECT_FALSE((*heater)->ValueKnown());
    EXPECT_TRUE(std::all_of(items.begin(), heater, [](const auto& item) {
        return item->IsGroupHeader() || item->ValueKnown();
    })) << "the pump's registers before it were read";
}

// A window's 100 ms timer keeps firing while a slow device's menu downloads: no
// verb and no tick waits for the download.
TEST_F(WorkbenchOnBench, TheTimerKeepsTickingWhileAMenuDownloads) {
    // Connects and scans but does not load, so the slowed download below is the only one.
    ASSERT_TRUE(workbench.Connect());
    RunUntilRest();
    // A chunk every 150 ms makes device 5's menu take longer than the 3 s this test ticks for.
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(5)->Faults().chunkInterval = bench::BenchTime(150); });
    const auto start = std::chrono::steady_clock::now();
    workbench.Load({5});
    // longest starts with the time Load itself took, so a Load that waits for the download fails
    // the bound too.
    auto longest = std::chrono::steady_clock::now() - start;
    auto next = std::chrono::steady_clock::now();
    // Fixed 100 ms deadlines through sleep_until keep lateness from adding up from one tick to the
    // next.
    for (int tick = 0; tick < 30; ++tick) {
        next += 100ms;
        std::this_thread::sleep_until(next);  // the timer being measured, not a synchronisation
        const auto before = std::chrono::steady_clock::now();
        workbench.Tick();
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
        // before - next is how late this tick started. A tick that blocked would show up as
        // lateness in the ticks after it.
        longest = std::max(longest, before - next);
    }
    // After 30 ticks, about 3 s, the download must still be running, so the ticks above all ran
    // during it.
    EXPECT_EQ(workbench.CurrentPhase(), Workbench::Phase::Loading) << "the download was still running";
    EXPECT_EQ(workbench.Capture().Status(), "Getting menu file(s) for ID:5");
    EXPECT_LT(longest, 50ms) << "no tick more than about 150 ms after the one before";
}

// The watch view as a window shows it: rows streaming in insert and poll mode, a
// listen row that fills only once someone asks, the refusals, the edit text and the
// bus load, all through the GUI calls of the worker.
TEST_F(WorkbenchOnBench, WatchRowsFillInTheirModesAndRefusalsAreShown) {
    ConnectAndLoadAll();
    workbench.ShowWatch(true);
    MenuItemType& speed = Item(5, 8);
    MenuItemType& temperature = Item(12, 8);
    MenuItemType& position = Item(20, 8);
    // Three rows in the three modes: insert, listen and poll. Later checks refer to them by index
    // as rows 0, 1 and 2.
    ASSERT_TRUE(workbench.AddWatch(kWatchInsert, &speed, false));
    ASSERT_TRUE(workbench.AddWatch(kWatchListen, &temperature, false));
    ASSERT_TRUE(workbench.AddWatch(kWatchPoll, &position, false));
    EXPECT_TRUE(workbench.WatchMenu().hasEntries);
    const auto rows = [&] { return workbench.WatchRows(); };
    EXPECT_EQ(rows()[0].id, "PUMP    :5 Speed");

    // Two different arrival times in each streaming row.
    std::string firstSpeed;
    std::string firstPosition;
    // Remembers the first arrival time seen in rows 0 and 2 and waits until both have changed,
    // which proves at least two values arrived in each.
    ASSERT_TRUE(Until([&] {
        if (firstSpeed.empty()) firstSpeed = rows()[0].time;
        if (firstPosition.empty()) firstPosition = rows()[2].time;
        return !firstSpeed.empty() && !firstPosition.empty() && rows()[0].time != firstSpeed &&
               rows()[2].time != firstPosition;
    }));
    EXPECT_FALSE(rows()[0].value.empty());
    EXPECT_EQ(rows()[1].time, "") << "nobody asks for the listen row's register";
    EXPECT_EQ(rows()[1].value, "");
    // The poll row works by sending requests, so the polled record counts at least one.
    EXPECT_GE(position.requestCount.load(), 1);

    // Selecting the listen row's record makes its values flow, and the listen row fills from them.
    workbench.SelectItem(&temperature);
    ASSERT_TRUE(Until([&] { return !rows()[1].time.empty(); })) << "the current item's values pass by";
    std::optional<std::string> edit;
    // TakeEditText hands the text over once, so its result is kept in edit.
    ASSERT_TRUE(Until([&] { return (edit = workbench.TakeEditText()).has_value(); }));
    EXPECT_THAT(*edit, ::testing::MatchesRegex("[0-9]+\\.[0-9]{2}"));
    ASSERT_TRUE(Until([&] { return workbench.BusLoadText() != " CAN load:0msg/sec"; }));
    EXPECT_THAT(workbench.BusLoadText(), ::testing::MatchesRegex(" CAN load:[1-9][0-9]*msg/sec"));

    const auto header = std::find_if(workbench.Items().begin(), workbench.Items().end(),
                                     [](const auto& item) { return item->IsGroupHeader(); });
    // A group header is refused, and so is the speed record when the last argument is true. Both
    // refusals give the same message.
    EXPECT_FALSE(workbench.AddWatch(kWatchListen, header->get(), false));
    EXPECT_FALSE(workbench.AddWatch(kWatchListen, &speed, true));
    // Rows 4 through 8 bring the watch to its limit of 8, so the next add is refused with the
    // "Maximum 8" message.
    for (int i = 3; i < 8; ++i) ASSERT_TRUE(workbench.AddWatch(kWatchListen, &speed, false));
    EXPECT_FALSE(workbench.AddWatch(kWatchListen, &speed, false));
    EXPECT_THAT(user.Errors(), ElementsAre("This is menu item. You can not watch it.",
                                           "This is menu item. You can not watch it.",
                                           "Maximum 8 registers can be watched at a time!"));
    EXPECT_EQ(workbench.WatchRows().size(), 8u);

    // The index is 1-based here: removing row 1 (the insert row for speed) makes the temperature
    // row the first.
    workbench.DeleteWatch(1);
    EXPECT_EQ(rows()[0].name, temperature.name);
    ASSERT_TRUE(Until([&] {
        return OnBus([](bench::VirtualBus& bus) { return bus.DeviceAt(5)->Listeners(8).empty(); });
    })) << "the insert row takes its listening back, though later rows made the record listen";
    // The scratch folder of the session is the current directory.
    ASSERT_TRUE(workbench.StartLog("watch.asc"));
    std::string line;
    ASSERT_TRUE(Until([&] {
        std::ifstream log("watch.asc");
        return std::getline(log, line) && !line.empty();
    }));
    // Seven rows remain after the delete, and each log line holds two semicolons per row.
    EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 2 * 7) << line;
    EXPECT_EQ(line.back(), '\r') << "lines end with CR LF";
    // Hiding the watch stops the log, clears the rows and makes the watch menu inactive.
    workbench.ShowWatch(false);
    EXPECT_FALSE(workbench.Logging());
    EXPECT_TRUE(workbench.WatchRows().empty());
    EXPECT_FALSE(workbench.WatchMenu().active);
}

// Row 1 feeds the chart while it is visible; "Selected to Chart" moves another row
// up and sets the chart up for it.
TEST_F(WorkbenchOnBench, RowOneFeedsTheVisibleChart) {
    ConnectAndLoadAll();
    workbench.ShowWatch(true);
    MenuItemType& speed = Item(5, 8);
    MenuItemType& current = Item(5, 11);  // scaled: "%.2f A"
    ASSERT_TRUE(workbench.AddWatch(kWatchInsert, &speed, false));
    ASSERT_TRUE(workbench.AddWatch(kWatchInsert, &current, false));
    workbench.SetChartVisible(true);
    // The chart follows row 1, which is the speed row.
    EXPECT_EQ(workbench.Chart().Title(), "PUMP    :5->Motor speed");
    ASSERT_TRUE(Until([&] { return workbench.Chart().Points().size() >= 3; }));
    // In count mode a point's x is its index, so the third point has x = 2.
    EXPECT_EQ(workbench.Chart().Points()[2].x, 2) << "count mode";

    // MoveToTop takes a 1-based row: row 2, the current record, moves to the top, and the chart is
    // set up again for it.
    workbench.MoveToTop(2);
    EXPECT_EQ(workbench.WatchRows()[0].name, current.name);
    EXPECT_EQ(workbench.WatchRows()[0].time, "") << "empty until its next value";
    EXPECT_EQ(workbench.Chart().Title(), "PUMP    :5->Motor->" + current.name);
    EXPECT_EQ(workbench.Chart().Left().max, 25);
}

TEST_F(WorkbenchOnBench, ARaisedErrorBitGivesItsNamedRedRow) {
    ConnectAndLoadAll();
    const EventRow raised{2, 33, "Bit 2;Load test error bit 2"};
    // 0x0004 sets only bit 2. It appears as "Bit 2" in the raised row and as the mask "4H" in the
    // full list.
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(33)->RaiseErrors(0x0004); });
    bool shown = false;
    // Up to 100 ticks, each followed by up to 100 ms of waiting for the row.
    for (int tick = 0; tick < 100 && !shown; ++tick) {
        workbench.Tick();  // the window's timer reports what the worker handed over
        shown = user.WaitFor(
            [&](const RecordingUserPort& u) {
                return std::find(u.events().begin(), u.events().end(), raised) != u.events().end();
            },
            100ms);
    }
    ASSERT_TRUE(shown);
    workbench.ListAllErrors();
    EXPECT_THAT(user.Events(), ::testing::Contains(EventRow{0, 33, "Bit 2;4H;Load test error bit 2"}));
}

// A data file moves on its worker while the timer ticks; nothing else starts
// meanwhile, and Tick ends it with its event row.
TEST_F(WorkbenchOnBench, ADataFileMovesWhileTheTimerTicks) {
    ConnectAndLoadAll();
    // A chunk every 100 ms keeps the data file moving for many ticks.
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(5)->Faults().chunkInterval = bench::BenchTime(100); });
    const auto start = std::chrono::steady_clock::now();
    // GetDataFile must start the worker and return within 50 ms instead of waiting for the file.
    ASSERT_TRUE(workbench.GetDataFile(5));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms);
    // While the transfer runs, a second data file and a register reading are both refused.
    EXPECT_FALSE(workbench.GetDataFile(12)) << "one transfer at a time";
    EXPECT_FALSE(workbench.ReadAllRegisters());
    workbench.Tick();
    EXPECT_TRUE(workbench.DataFile().Running());
    // The refused calls and the first tick all return without waiting for the transfer, so
    // everything so far stays within 50 ms of the start.
    EXPECT_GT(std::chrono::milliseconds(50), std::chrono::steady_clock::now() - start);
    // Up to 600 ticks of up to 100 ms, stopping as soon as the transfer stops running.
    for (int tick = 0; tick < 600 && workbench.DataFile().Running(); ++tick) {
        workbench.WaitForWork(100ms);
        workbench.Tick();
    }
    ASSERT_TRUE(workbench.DataFile().Last().has_value());
    EXPECT_EQ(workbench.DataFile().Last()->event.text, "File getted");
    EXPECT_THAT(user.Events(), ::testing::Contains(EventRow{0, 5, "File getted"}));
    const auto benchFile = OnBus([](bench::VirtualBus& bus) { return bus.DeviceAt(5)->DataFile(); });
    // The transfer block must equal the bench device's data file byte for byte.
    EXPECT_EQ(workbench.TransferBlock(), TransferBuffer(benchFile.begin(), benchFile.end()));
    EXPECT_TRUE(workbench.ReadAllRegisters()) << "free again";
}

}  // namespace
}  // namespace tessaline
