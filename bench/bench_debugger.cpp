// The "CAN debugger" window under the busiest bus: frames reach it through the real
// receive drain and user port, as the driver's receive thread hands them over.
// Prints the receive path's cost per frame with "Add to list" clear and ticked,
// then feeds frames at the bus maximum for a while with the window shown and
// capturing, and prints the GUI thread's longest event-loop stall (the goal is
// under 50 ms) with how much the window listed.
//
//   bench_debugger [--seconds N] [--rate F]
//     N: length of the paced run (default 5)
//     F: frames per second in the paced run (default 7600, about the most a
//        1 Mbit/s bus carries with 8-byte extended frames)
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/buslink/BusFrame.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/ui/FrameDebugger.h"
#include "app/ui/GuiUserPort.h"

namespace {

using namespace tessaline;
using Clock = std::chrono::steady_clock;

// The driver's queue as the drain reads it: framesLeft frames, then "no data".
thread_local std::uint64_t framesLeft = 0;
thread_local std::uint32_t frameNumber = 0;

UcanResult ReadFromQueue(UcanHandle, CanFrame* frame) {
    if (framesLeft == 0) return UCAN_WARN_NO_DATA;
    --framesLeft;
    ++frameNumber;
    const std::uint8_t data[8] = {static_cast<std::uint8_t>(frameNumber), static_cast<std::uint8_t>(frameNumber >> 8),
                                  0x41, 0x42, 0x0A, 0x43, 0x44, 0x45};
    *frame = BusFrame(kPcNode, static_cast<std::uint8_t>(frameNumber % 8), static_cast<std::uint8_t>(frameNumber), 0,
                      data, 8);
    return UCAN_OK;
}

// Nanoseconds per frame for the drain of count frames on a thread of its own, as
// the driver's receive thread runs it.
double DrainCost(ReceiveDispatch& dispatch, std::uint64_t count) {
    double nanos = 0;
    std::atomic<bool> done{false};
    std::thread driver([&] {
        CanFrame rx{};
        constexpr std::uint64_t kBatch = 64;  // frames per receive event
        const auto start = Clock::now();
        for (std::uint64_t sent = 0; sent < count; sent += kBatch) {
            framesLeft = kBatch;
            dispatch.DrainReceived(&ReadFromQueue, 0, rx);
        }
        nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / static_cast<double>(count);
        done = true;
    });
    // The GUI thread lists what arrives meanwhile, as it does in the program.
    while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    driver.join();
    return nanos;
}

// Feeds frames at rate for seconds, handed over each millisecond as the driver's
// receive thread would, while a 1 ms timer on the GUI thread measures how long its
// event loop goes without turning.
void PacedRun(QApplication& app, ReceiveDispatch& dispatch, double seconds, double rate, const char* label) {
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> fed{0};
    std::thread driver([&] {
        CanFrame rx{};
        const auto start = Clock::now();
        for (auto next = start; !stop; next += std::chrono::milliseconds(1)) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            const auto count = static_cast<std::uint64_t>(elapsed * rate) - fed.load();
            framesLeft = count;
            dispatch.DrainReceived(&ReadFromQueue, 0, rx);
            fed += count;
            std::this_thread::sleep_until(next + std::chrono::milliseconds(1));
        }
    });

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    std::vector<qint64> gaps;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        gaps.push_back(now - last);
        last = now;
        if (now >= static_cast<qint64>(seconds * 1000)) app.quit();
    });
    probe.start(1);
    app.exec();
    stop = true;
    driver.join();

    std::sort(gaps.begin(), gaps.end());
    const auto over = [&](qint64 ms) { return gaps.end() - std::upper_bound(gaps.begin(), gaps.end(), ms); };
    std::printf("  %s %llu frames fed; GUI thread's longest event-loop stall %lld ms (goal under 50 ms), "
                "99.9th percentile %lld ms, stalls over 16 ms: %lld of %zu turns\n",
                label, static_cast<unsigned long long>(fed.load()), static_cast<long long>(gaps.back()),
                static_cast<long long>(gaps[gaps.size() * 999 / 1000]), static_cast<long long>(over(16)), gaps.size());
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    double rate = 7600;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--rate") == 0) rate = std::atof(argv[i + 1]);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    GuiUserPort port;
    FrameDebugger debugger;
    port.SetFrameMonitor(&debugger);
    ReceiveDispatch dispatch(port);
    auto* addToList = debugger.findChild<QCheckBox*>(QStringLiteral("cbDebug"));
    auto* list = debugger.findChild<QListWidget*>(QStringLiteral("lbDebug"));
    debugger.show();

    constexpr std::uint64_t kCostFrames = 2'000'000;
    const double off = DrainCost(dispatch, kCostFrames);
    addToList->setChecked(true);
    const double on = DrainCost(dispatch, kCostFrames);
    std::printf("receive path per frame, \"Add to list\" clear:   %7.1f ns\n", off);
    std::printf("receive path per frame, \"Add to list\" ticked:  %7.1f ns\n", on);
    std::printf("list after the unpaced run: %d lines\n", list->count());

    std::printf("paced runs: %.0f s each at %.0f frames/s\n", seconds, rate);
    addToList->setChecked(false);
    PacedRun(app, dispatch, seconds, rate, "\"Add to list\" clear: ");
    addToList->setChecked(true);
    list->clear();
    PacedRun(app, dispatch, seconds, rate, "\"Add to list\" ticked:");
    debugger.ListKeptFrames();
    std::printf("list at the end: %d lines, newest: %s\n", list->count(),
                list->count() > 0 ? qPrintable(list->item(0)->text()) : "");
    return 0;
}
