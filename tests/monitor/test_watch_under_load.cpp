// The watch view under a flood of values while its log file is stuck: the receive
// path never waits for the log, and everything lost is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeDriver.h"
#include "RecordingUserPort.h"
#include "TempWorkDir.h"
#include "app/Workbench.h"
#include "app/buslink/BusFrame.h"
#include "app/buslink/FrameId.h"
#include "app/menus/CsvWriter.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::FakeDriver;
using testing::RecordingUserPort;
using testing::TempWorkDir;

// Every count of a loss adds to Dropped; the driver's overrun has no count.
TEST(ReceiveCounters, DroppedAddsEveryCountedLoss) {
    struct Case {
        const char* what;
        std::uint64_t ReceiveCounters::*field;
    };
    const Case cases[] = {
        {"RxQueue", &ReceiveCounters::rxQueueDropped},     {"ErrorQueue", &ReceiveCounters::errorQueueDropped},
        {"send queue", &ReceiveCounters::sendRefused},     {"chart samples", &ReceiveCounters::samplesDropped},
        {"log lines", &ReceiveCounters::logLinesDropped},
    };
    ReceiveCounters all;
    std::uint64_t sum = 0;
    std::uint64_t count = 3;
    for (const Case& c : cases) {
        ReceiveCounters one;
        one.received = 1000;
        one.driverQueueOverrun = true;
        one.*c.field = count;
        EXPECT_EQ(one.Dropped(), count) << c.what;
        all.*c.field = count;
        sum += count;
        count *= 10;
    }
    EXPECT_EQ(all.Dropped(), sum);
}

// A log sink that takes a second for every line, as a stalled network folder does,
// until the test lets it go.
class StalledSink final : public LogSink {
public:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool released = false;
        int lines = 0;
    };
    explicit StalledSink(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::optional<std::string> Write(std::string_view) override {
        std::unique_lock lock(state_->lock);
        ++state_->lines;
        state_->changed.wait_for(lock, 1s, [&] { return state_->released; });
        return std::nullopt;
    }

private:
    std::shared_ptr<State> state_;
};

constexpr std::uint8_t kDevice = 33;
constexpr std::uint8_t kFirstReg = 10;

class WatchUnderLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // Two u16 registers of one device, as "Offline: Load CSV" reads them.
        std::ofstream(folder.path() / "load.csv", std::ios::binary)
            << "Device: LOAD        Date: 12.12.2026\r\n"
            << kCsvColumnHeader << "\r\n"
            << "LOAD    ;$21;$A;$0;u16;AUS;;0;65535;R10;%d;Register 10;0\r\n"
            << "LOAD    ;$21;$B;$0;u16;AUS;;0;65535;R11;%d;Register 11;0\r\n";
        ASSERT_TRUE(workbench.StartLoadOffline((folder.path() / "load.csv").string()));
        workbench.WaitForWork(10s);
        workbench.Tick();
        const std::optional<CsvLoadResult> loaded = workbench.TakeOfflineLoadResult();
        ASSERT_TRUE(loaded.has_value()) << "the load did not end within 10 s";
        ASSERT_EQ(loaded->error, "");
        ASSERT_EQ(workbench.Items().size(), 2u);
        // A real driver's queue: 500 slots; what does not fit is lost and reported.
        driver.setReceiveLimit(500);
        workbench.SetConnectionType(2);
        ASSERT_TRUE(workbench.Connect(false));
    }
    void TearDown() override {
        {
            std::lock_guard lock(sink->lock);
            sink->released = true;
        }
        sink->changed.notify_all();
        user.BeginShutdown();
    }

    const TempWorkDir folder{TempWorkDir::Mode::Stay};
    FakeDriver driver{"libcorvane.so"};
    RecordingUserPort user;
    Workbench workbench{user, FAKE_DRIVER_DIR};
    std::shared_ptr<StalledSink::State> sink = std::make_shared<StalledSink::State>();
};

// While every log line takes a second, the watched registers stream at the bus
// maximum: the driver's queue never overruns, RxQueue loses nothing, every value
// reaches its row, and only the log's own lines are dropped, and counted.
TEST_F(WatchUnderLoad, AStalledLogHoldsUpNeitherTheDriverNorTheWatchWorker) {
    workbench.ShowWatch(true);
    for (const auto& item : workbench.Items()) ASSERT_TRUE(workbench.AddWatchItem(kWatchListen, *item));
    workbench.SelectItem(workbench.Items().front().get());  // browsing, as after a load
    workbench.StartLog(std::make_unique<StalledSink>(sink));

    // 7,600 frames/s for 2 s, in 1 ms batches, the two registers in turn.
    constexpr int kFramesPerSecond = 7600;
    constexpr std::uint64_t kFrames = 2 * kFramesPerSecond;
    std::atomic<bool> flooded{false};
    std::thread flood([&] {
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t sent = 0;
        std::vector<CanFrame> batch;
        for (auto next = start; sent < kFrames; next += 1ms) {
            std::this_thread::sleep_until(next);  // the pace of the bus, not a synchronisation
            const double due = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() *
                               kFramesPerSecond;
            batch.clear();
            for (; sent < kFrames && static_cast<double>(sent) < due; ++sent) {
                const std::uint8_t value[2] = {static_cast<std::uint8_t>(sent), static_cast<std::uint8_t>(sent >> 8)};
                batch.push_back(BusFrame(kPcNode, kDevice, static_cast<std::uint8_t>(kFirstReg + sent % 2), 0, value, 2));
            }
            if (!batch.empty()) driver.Deliver(batch);
        }
        flooded.store(true);
    });
    // This thread is the window's: it runs the worker's GUI updates meanwhile.
    const bool ended = user.WaitFor([&](const RecordingUserPort&) { return flooded.load(); }, 20s);
    flood.join();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(driver.WaitIdle());
    // The worker asks the driver about its queue at least every 100 ms: once more
    // after the flood, and the answer is in the counters.
    const auto statusQueries = [&] {
        const auto calls = driver.Calls();
        return std::count(calls.begin(), calls.end(), "UcanGetStatus");
    };
    const auto queriesAfterFlood = statusQueries();
    ASSERT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return statusQueries() > queriesAfterFlood; }, 5s));
    // Row 1 feeds the hidden chart: 1000 samples wait, the rest of its values are
    // counted as dropped once the worker has matched them all.
    constexpr std::uint64_t kRowOneDropped = kFrames / 2 - WatchList::kSampleCapacity;
    user.WaitFor([&](const RecordingUserPort&) { return workbench.Counters().samplesDropped >= kRowOneDropped; }, 10s);

    const ReceiveCounters counters = workbench.Counters();
    EXPECT_EQ(counters.received, kFrames) << "every frame left the driver's queue";
    EXPECT_FALSE(counters.driverQueueOverrun);
    EXPECT_EQ(counters.rxQueueDropped, 0u);
    EXPECT_EQ(counters.samplesDropped, kRowOneDropped) << "every value of row 1 reached it";
    EXPECT_GT(counters.logLinesDropped, 0u) << "about 7,600 lines at one a second";
    EXPECT_EQ(counters.Dropped(), counters.logLinesDropped + counters.samplesDropped);
    std::lock_guard lock(sink->lock);
    EXPECT_LT(sink->lines, 10) << "the sink really was that slow";
}

}  // namespace
}  // namespace tessaline
