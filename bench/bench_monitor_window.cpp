// The window's part of the watch load run: the real main window, offscreen, on the
// virtual bench at Advanced level, eight registers of the load-test device in the
// watch view, and a 10 ms timer on the GUI thread that notes how late it fires.
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BenchSession.h"
#include "MonitorFigures.h"
#include "app/buslink/DriverLibrary.h"
#include "app/settings/SettingsLocation.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProcessSetup.h"

namespace tessaline {

namespace {

using bench_monitor::MemoryKb;
using bench_monitor::WorkerCpuSeconds;

constexpr int kProbeMs = 10;
constexpr int kStallGoalMs = 50;
constexpr int kTimeColumn = 3;

double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Notes the longest handling of one event on the GUI thread, in wall time and in
// the thread's own CPU time: on a loaded machine the first also counts the time the
// thread waited for a core, the second only the window's own work.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (depth_++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --depth_;
            return handled;
        }
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = ThreadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        if (measuring) {
            longestWallMs = std::max(longestWallMs, static_cast<double>(wall.nsecsElapsed()) / 1e6);
            longestCpuMs = std::max(longestCpuMs, ThreadCpuMs() - cpuStart);
        }
        return handled;
    }

    bool measuring = false;
    double longestWallMs = 0;
    double longestCpuMs = 0;

private:
    int depth_ = 0;
};

// Runs the event loop until done() or timeoutMs; false on the time-out.
template <typename Done>
bool RunUntil(Done&& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Loads the device with this ID from the "Devices Scan" window's list.
bool LoadDevice(MainWindow& window, int id) {
    auto* list = window.findChild<QListWidget*>(QStringLiteral("IDList"));
    const QString prefix = QStringLiteral("ID=%1 ").arg(id);
    for (int row = 0; list != nullptr && row < list->count(); ++row) {
        if (!list->item(row)->text().startsWith(prefix)) continue;
        list->item(row)->setSelected(true);
        window.findChild<QPushButton*>(QStringLiteral("btLoad"))->click();
        return true;
    }
    return false;
}

// The first eight registers of the tree, each added with "Insert Current Item".
int WatchEightRegisters(MainWindow& window) {
    auto* tree = window.findChild<QTreeWidget*>(QStringLiteral("TreeViewMain"));
    auto* insert = window.findChild<QAction*>(QStringLiteral("InsertWatch"));
    int added = 0;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr && added < 8; ++it) {
        if ((*it)->parent() == nullptr || (*it)->childCount() > 0) continue;
        tree->setCurrentItem(*it);
        insert->trigger();
        ++added;
    }
    return added;
}

}  // namespace

bool WindowRun(double seconds, const std::string& benchFile) {
    testing::BenchSession session;
    if (auto error = session.Start(benchFile)) {
        std::fprintf(stderr, "bench: %s\n", error->c_str());
        return false;
    }
    std::ofstream(std::filesystem::current_path() / kSettingsFileName)
        << "[Options]\nConnection=2\n[Permisions]\nCurrent=2\n[Password]\nPermissions=eBxq41u\n";
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "bench_monitor";
    char* argv[] = {name, nullptr};
    FixNumberFormat();
    TimedApplication app(argc, argv);

    MainWindow window(MainWindowSetup{std::filesystem::current_path(), ProgramDirectory(), QStringLiteral("V0.00"), {}});
    window.show();
    window.findChild<QAction*>(QStringLiteral("Connect"))->trigger();
    using Phase = Workbench::Phase;
    if (!RunUntil([&] { return window.Bench().CurrentPhase() == Phase::Choosing; }, 15000) || !LoadDevice(window, 33) ||
        !RunUntil([&] { return window.Bench().CurrentPhase() == Phase::Hidden && !window.Bench().Items().empty(); },
                  15000)) {
        std::fprintf(stderr, "bench: the window did not load the load-test device\n");
        return false;
    }
    // The tree is built on the timer tick after the load.
    RunUntil([] { return false; }, 300);
    const int rows = WatchEightRegisters(window);

    auto* grid = window.findChild<QTableWidget*>(QStringLiteral("GridInfo"));
    std::uint64_t cellsUpdated = 0;
    QObject::connect(grid, &QTableWidget::itemChanged, [&](QTableWidgetItem* cell) {
        if (cell->column() == kTimeColumn && !cell->text().isEmpty()) ++cellsUpdated;
    });
    QElapsedTimer clock;
    clock.start();
    qint64 lastProbe = 0;
    qint64 longestLate = 0;
    int lateOverGoal = 0;
    long peakAt10s = -1;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 late = now - lastProbe - kProbeMs;
        longestLate = std::max(longestLate, late);
        if (late >= kStallGoalMs) ++lateOverGoal;
        lastProbe = now;
        if (peakAt10s < 0 && now >= 10000) peakAt10s = MemoryKb("VmHWM:");
    });
    const double cpuBefore = WorkerCpuSeconds();
    probe.start(kProbeMs);
    app.measuring = true;
    RunUntil([&] { return clock.elapsed() >= static_cast<qint64>(seconds * 1000); }, static_cast<int>(seconds * 1000) + 1000);
    probe.stop();
    app.measuring = false;
    const double elapsed = static_cast<double>(clock.elapsed()) / 1000;
    const double workerCpu = WorkerCpuSeconds() - cpuBefore;
    const long peakAtEnd = MemoryKb("VmHWM:");
    if (peakAt10s < 0) peakAt10s = peakAtEnd;
    const QString load = window.findChild<MainStatusBar*>(QStringLiteral("StatusBar"))->LoadText();

    std::printf("the window's watch view, %d rows of the load-test device streaming (offscreen)\n", rows);
    std::printf("  status bar           %s\n", qPrintable(load));
    std::printf("  time cells updated   %10.0f /s\n", static_cast<double>(cellsUpdated) / elapsed);
    std::printf("  longest GUI stall    %10lld ms (the 10 ms probe's longest delay; %d of %d ms or more)\n",
                static_cast<long long>(longestLate), lateOverGoal, kStallGoalMs);
    std::printf("  longest event        %10.1f ms wall, %.1f ms of the GUI thread's CPU\n", app.longestWallMs,
                app.longestCpuMs);
    std::printf("  worker CPU share     %10.1f %%\n", 100 * workerCpu / elapsed);
    std::printf("  peak memory at 10 s  %10ld kB\n", peakAt10s);
    std::printf("  peak memory at end   %10ld kB (%.0f s), resident now %ld kB\n", peakAtEnd, elapsed,
                MemoryKb("VmRSS:"));
    window.close();
    return rows == 8;
}

}  // namespace tessaline
