// Load run of the watch worker: how much traffic the core's receive path and watch
// worker handle while eight rows are watched, and what it costs.
//
//   bench_monitor [--seconds N] [--window]   (default 10 s; 60 for the long run;
//                                             --window: only the window's run)
//
// 1. The virtual bench through libcorvane.so, with the load-test device sending
//    each of eight watched registers as fast as the link carries them.
// 2. A synthetic flood injected below the driver (the scripted test driver's
//    receive thread) at the bus maximum, about 7,600 frames/s, and at ten times it;
//    one frame in a hundred is a device error report.
// 3. The first run again through the window, offscreen: the watch view's rows
//    streaming, and the longest stall of the GUI thread's event loop.
//
// Each prints frames per second received and handled, frames lost per queue, GUI
// updates per second, the longest stall of the GUI loop, the worker's CPU share and
// the process's peak memory at 10 s and at the end.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchSession.h"
#include "MonitorFigures.h"
#include "FakeDriver.h"
#include "app/Workbench.h"
#include "app/buslink/DriverLibrary.h"
#include "app/buslink/BusFrame.h"
#include "app/buslink/FrameId.h"
#include "app/menus/PrintFormat.h"
#include "app/GuiCallQueue.h"
#include "app/monitor/BrowserTread.h"

namespace {

using namespace tessaline;
using bench_monitor::MemoryKb;
using bench_monitor::WorkerCpuSeconds;
using Steady = std::chrono::steady_clock;

// The GUI thread of this program is main(): calls from other threads wait in a
// queue until main serves them, as a window's event loop would.
class LoopUserPort : public UserPort {
public:
    void AddEvent(std::uint8_t status, std::uint8_t, const std::string& text) override {
        if (status == kEventError) std::fprintf(stderr, "  event: %s\n", text.c_str());
    }
    void SetStatusText(const std::string&) override {}
    void ShowError(const std::string& text) override { std::fprintf(stderr, "  error: %s\n", text.c_str()); }
    void EchoFrame(const CanFrame&, FrameDirection) override {}
    void RunOnGuiThread(const std::function<void()>& call) override { calls_.Run(call); }
    // Waits up to slice for calls and runs them; returns how long running them took.
    Steady::duration Serve(std::chrono::milliseconds slice) {
        calls_.WaitForCall(slice);
        const auto start = Steady::now();
        calls_.RunWaiting();
        return Steady::now() - start;
    }
    void Close() { calls_.ShutDown(); }

private:
    GuiCallQueue calls_;
};

struct Run {
    const char* name;
    const char* handledWhat;
    double seconds = 0;
    std::uint64_t received = 0;
    std::uint64_t handled = 0;
    long long backlog = -1;  // frames still in RxQueue once the flood is over; -1: not measured
    std::uint64_t injected = 0;     // flood frames handed to the driver
    std::uint64_t watchedSent = 0;  // flood frames of the watched registers
    std::uint64_t watchedTaken = 0;  // of those, what the worker took and matched
    std::uint64_t rxDropped = 0;
    std::uint64_t errorDropped = 0;
    bool driverOverrun = false;
    int guiUpdates = 0;
    double longestStallMs = 0;  // longest stretch the GUI loop spent in calls and ticks
    double workerCpu = 0;
    long peakAt10s = -1;
    long peakAtEnd = -1;
    long rssAtEnd = -1;
};

void Print(const Run& r) {
    std::printf("%s\n", r.name);
    std::printf("  frames received      %10.0f /s\n", static_cast<double>(r.received) / r.seconds);
    if (r.injected > 0) {
        std::printf("  frames injected      %10llu, received %llu\n", static_cast<unsigned long long>(r.injected),
                    static_cast<unsigned long long>(r.received));
    }
    std::printf("  %-20s %10.0f /s\n", r.handledWhat, static_cast<double>(r.handled) / r.seconds);
    if (r.backlog >= 0) {
        std::printf("  left in RxQueue      %10lld (after the flood)\n", r.backlog);
        std::printf("  watched frames taken %10llu of %llu sent, the rest left or lost\n",
                    static_cast<unsigned long long>(r.watchedTaken), static_cast<unsigned long long>(r.watchedSent));
    }
    std::printf("  lost in RxQueue      %10llu\n", static_cast<unsigned long long>(r.rxDropped));
    std::printf("  lost in ErrorQueue   %10llu\n", static_cast<unsigned long long>(r.errorDropped));
    std::printf("  driver queue overrun %10s\n", r.driverOverrun ? "yes" : "no");
    std::printf("  GUI updates          %10.1f /s\n", r.guiUpdates / r.seconds);
    std::printf("  longest GUI stall    %10.1f ms\n", r.longestStallMs);
    std::printf("  worker CPU share     %10.1f %%\n", 100 * r.workerCpu / r.seconds);
    std::printf("  peak memory at 10 s  %10ld kB\n", r.peakAt10s);
    std::printf("  peak memory at end   %10ld kB (%.0f s), resident now %ld kB\n", r.peakAtEnd, r.seconds, r.rssAtEnd);
}

// Serves the GUI thread for seconds, calling tick every 100 ms; notes memory at 10 s.
void Serve(LoopUserPort& port, double seconds, Run& run, const std::function<void()>& tick) {
    const auto start = Steady::now();
    auto nextTick = start;
    const double cpuBefore = WorkerCpuSeconds();
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Steady::now() - start).count();
        if (elapsed >= seconds) break;
        if (run.peakAt10s < 0 && elapsed >= 10) run.peakAt10s = MemoryKb("VmHWM:");
        Steady::duration busy = port.Serve(std::chrono::milliseconds(5));
        if (Steady::now() >= nextTick) {
            const auto tickStart = Steady::now();
            if (tick) tick();
            busy += Steady::now() - tickStart;
            nextTick += std::chrono::milliseconds(100);
        }
        run.longestStallMs = std::max(run.longestStallMs, std::chrono::duration<double, std::milli>(busy).count());
    }
    run.seconds = std::chrono::duration<double>(Steady::now() - start).count();
    run.workerCpu = WorkerCpuSeconds() - cpuBefore;
    run.peakAtEnd = MemoryKb("VmHWM:");
    run.rssAtEnd = MemoryKb("VmRSS:");
    if (run.peakAt10s < 0) run.peakAt10s = run.peakAtEnd;
}

bool BenchRun(double seconds, const std::string& file) {
    testing::BenchSession session;
    if (auto error = session.Start(file)) {
        std::fprintf(stderr, "bench: %s\n", error->c_str());
        return false;
    }
    LoopUserPort port;
    Run run{"virtual bench, eight watched registers of the load-test device streaming", "row cells updated"};
    {
        Workbench workbench(port, ProgramDirectory());
        workbench.SetConnectionType(2);
        if (!workbench.Connect()) return false;
        for (int i = 0; i < 600 && workbench.CurrentPhase() != Workbench::Phase::Choosing; ++i) {
            workbench.WaitForWork(std::chrono::milliseconds(100));
            workbench.Tick();
        }
        workbench.Load({33});
        for (int i = 0; i < 600 && workbench.CurrentPhase() != Workbench::Phase::Hidden; ++i) {
            port.Serve(std::chrono::milliseconds(1));
            workbench.WaitForWork(std::chrono::milliseconds(100));
            workbench.Tick();
        }
        std::vector<MenuItemType*> watched;
        for (const auto& item : workbench.Items()) {
            if (!item->IsGroupHeader() && watched.size() < WatchList::kCapacity) watched.push_back(item.get());
        }
        workbench.ShowWatch(true);
        for (MenuItemType* item : watched) workbench.AddWatch(kWatchInsert, item, false);
        std::vector<std::string> times(WatchList::kCapacity);
        workbench.OnMonitorUpdate([&] {
            ++run.guiUpdates;
            const auto& rows = workbench.WatchRows();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (rows[i].time != times[i]) ++run.handled;
                times[i] = rows[i].time;
            }
        });
        const auto before = workbench.Counters();
        Serve(port, seconds, run, [&] { workbench.Tick(); });
        const auto after = workbench.Counters();
        run.received = after.received - before.received;
        run.rxDropped = after.rxQueueDropped;
        run.errorDropped = after.errorQueueDropped;
        run.driverOverrun = after.driverQueueOverrun;
        port.Close();
    }
    Print(run);
    return true;
}

// A u16 value as a device sends it to the workbench.
CanFrame Frame(std::uint8_t device, std::uint8_t reg, std::uint16_t value) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
    return BusFrame(kPcNode, device, reg, 0, bytes, sizeof bytes);
}

bool FloodRun(double seconds, int framesPerSecond, const char* name) {
    testing::FakeDriver driver("libcorvane.so");
    LoopUserPort port;
    ReceiveDispatch dispatch(port);
    BusLink link(port, dispatch, FAKE_DRIVER_DIR);
    link.SetConnectionType(2);
    if (!link.ConnectBus()) return false;

    std::vector<std::unique_ptr<MenuItemType>> items;
    WatchList watch;
    for (std::uint8_t reg = 10; reg < 18; ++reg) {
        auto item = std::make_unique<MenuItemType>();
        item->deviceId = 33;
        item->regId = reg;
        item->type = DataType::U16;
        item->printFormat = "%.1f";
        ParsePrintFormat(*item);
        watch.Add(item.get(), kWatchListen);
        items.push_back(std::move(item));
    }
    dispatch.SetReceiveMode(ReceiveMode::Browsing, nullptr, &watch);

    Run run{name, "row 1 values taken"};
    std::uint64_t handled = 0;
    {
        BrowserTread worker({port, dispatch, link, watch, SystemClock()},
                            {[&](std::optional<std::string>) {
                                 ++run.guiUpdates;
                                 watch.Locked([&](WatchList::Guarded& g) {
                                     for (WatchRow& row : g.rows) row.valueText.clear();
                                     handled += g.samples.size();
                                     g.samples.clear();
                                 });
                             },
                             [](const std::vector<DeviceErrorReport>&) {}});

        // Paced in 1 ms batches; a frame for another register (filtered out), one
        // in a hundred an error report, the rest the watched registers in turn.
        std::atomic<bool> stop{false};
        std::atomic<std::uint64_t> watchedSent{0};
        std::atomic<std::uint64_t> injectedTotal{0};
        std::thread injector([&] {
            const auto start = Steady::now();
            std::uint64_t sent = 0;
            std::vector<CanFrame> batch;
            for (auto next = start; !stop.load(); next += std::chrono::milliseconds(1)) {
                std::this_thread::sleep_until(next);  // pacing of the load, not a synchronisation
                const double due = std::chrono::duration<double>(Steady::now() - start).count() * framesPerSecond;
                batch.clear();
                for (; static_cast<double>(sent) < due; ++sent) {
                    if (sent % 100 == 99) {
                        batch.push_back(Frame(33, 2, static_cast<std::uint16_t>(sent % 7)));
                    } else if (sent % 10 == 5) {
                        batch.push_back(Frame(34, 10, 1));
                    } else {
                        batch.push_back(Frame(33, static_cast<std::uint8_t>(10 + sent % 8), static_cast<std::uint16_t>(sent)));
                        watchedSent.fetch_add(1, std::memory_order_relaxed);
                    }
                }
                if (!batch.empty()) driver.Deliver(batch);
                injectedTotal.store(sent, std::memory_order_relaxed);
            }
        });
        Serve(port, seconds, run, nullptr);
        const int updatesInRun = run.guiUpdates;
        const std::uint64_t handledInRun = handled;
        stop.store(true);
        injector.join();
        driver.WaitIdle();
        // A few passes more for what the driver still delivered.
        for (const auto end = Steady::now() + std::chrono::milliseconds(300); Steady::now() < end;) {
            port.Serve(std::chrono::milliseconds(5));
        }
        run.backlog = static_cast<long long>(dispatch.rxQueue.Size());
        run.watchedSent = watchedSent.load();
        run.injected = injectedTotal.load();
        port.Close();
        run.guiUpdates = updatesInRun;
        handled = handledInRun;
    }
    run.received = dispatch.TotalReceived();
    run.rxDropped = dispatch.rxQueue.Dropped();
    run.errorDropped = dispatch.errorQueue.Dropped();
    run.driverOverrun = link.CheckDriverQueue();
    dispatch.DetachFilter();
    link.DisconnectBus();
    run.handled = handled;
    // Every frame that reached RxQueue and is neither still there nor dropped was
    // taken and matched by the worker.
    run.watchedTaken = run.watchedSent - static_cast<std::uint64_t>(run.backlog) - run.rxDropped;
    Print(run);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    bool windowOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--window") == 0) windowOnly = true;
        else seconds = 0;
    }
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: bench_monitor [--seconds N] [--window]\n");
        return 2;
    }
    const auto benchFile = tessaline::bench_monitor::FastBenchFile();
    if (!benchFile) return 1;
    bool ok = true;
    if (!windowOnly) {
        ok = BenchRun(seconds, *benchFile);
        ok = FloodRun(seconds, 7600, "synthetic flood at the bus maximum, 7,600 frames/s") && ok;
        ok = FloodRun(seconds, 76000, "synthetic flood at ten times the bus maximum, 76,000 frames/s") && ok;
    }
    // Last: the toolkit's own memory would count in the runs' peaks after it.
    ok = tessaline::WindowRun(seconds, *benchFile) && ok;
    std::remove(benchFile->c_str());
    return ok ? 0 : 1;
}
