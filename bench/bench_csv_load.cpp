// "Offline: Load CSV" of a large file through the main window, as a user does it:
// the file chosen in the window's dialog, read on the load job's worker while the
// window's timer follows it, then the tree shown. Then the same file once more,
// which first lets go of the records of the first load. Prints for each load the
// time from choosing the file (the dialog's accept) to the tree shown, the longest
// step the GUI thread took meanwhile (a 10 ms timer measures the gaps in its event
// loop, until the tree has been painted), and the peak memory of the process against
// the file's size (the goal is a small multiple).
//
//   bench_csv_load [--megabytes N]
//     N: size of the generated file (default 60)
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenuBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/menus/CsvWriter.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProgramVersion.h"
#include "app/ui/ProcessSetup.h"

namespace {

using namespace tessaline;

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Devices of 8 groups of 13 registers each, a third of them enumerations, until
// the file has the size asked for.
std::uintmax_t WriteLargeCsv(const std::filesystem::path& file, std::uintmax_t bytes) {
    std::ofstream out(file, std::ios::binary);
    out << "Device: DEV1        Date: 1.1.2024\r\n" << kCsvColumnHeader << "\r\n";
    for (int device = 1; static_cast<std::uintmax_t>(out.tellp()) < bytes; device = device % 250 + 1) {
        char name[16];
        std::snprintf(name, sizeof name, "DEV%-5d", device);
        for (int group = 1; group <= 8; ++group) {
            out << name << ";$" << std::hex << device << ";$FF;$" << group * 16 << std::dec << ";;;;;;Grp;;Group " << group
                << ";\r\n";
            for (int pos = 1; pos <= 13; ++pos) {
                out << name << ";$" << std::hex << device << ";$" << (group * 13 + pos) % 250 << ";$" << group * 16 + pos
                    << std::dec;
                if (pos % 3 == 0) {
                    out << ";u8;AUSr;NV;0;2;Mode;[Off,On,Auto];Operating mode " << pos << ";On\r\n";
                } else {
                    out << ";u16;AUSr;NV;0;3000;Spd;%.2f V;Motor voltage " << pos << ";12.34\r\n";
                }
            }
        }
    }
    return std::filesystem::file_size(file);
}

// The longest time between two turns of the GUI thread's event loop.
class LoopGapProbe {
public:
    LoopGapProbe() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 gap = clock_.restart();
            longest_ = std::max(longest_, gap);
        });
    }
    void Start() {
        longest_ = 0;
        clock_.start();
        timer_.start(10);
    }
    qint64 Stop() {
        timer_.stop();
        return std::max(longest_, clock_.elapsed());
    }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 longest_ = 0;
};

struct LoadFigures {
    bool shown = false;
    std::size_t records = 0;
    qint64 totalMs = 0;
    qint64 longestGapMs = 0;
};

// Chooses file in the window's "Offline: Load CSV" dialog and turns the event loop
// until the window has put the rows in its tree and enabled its menus again.
LoadFigures LoadThroughWindow(MainWindow& window, const std::filesystem::path& file) {
    LoopGapProbe probe;
    QElapsedTimer total;
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        chooser.stop();
        dialog->selectFile(QString::fromStdString(file.string()));
        // From here: the file is chosen.
        total.start();
        probe.Start();
        QMetaObject::invokeMethod(dialog, "accept");
    });
    chooser.start(5);
    window.findChild<QAction*>(QStringLiteral("LoadCSV"))->trigger();
    auto* tree = window.findChild<QTreeView*>(QStringLiteral("TreeViewMain"));
    LoadFigures figures;
    while (!total.isValid() || total.elapsed() < 600000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const bool done = !window.Bench().OfflineLoadPerMille() && window.menuBar()->isEnabled() &&
                          !window.Bench().Items().empty() && tree->model()->rowCount() > 1;
        if (done) {
            figures.shown = true;
            break;
        }
    }
    figures.totalMs = total.elapsed();
    // The tree is laid out and painted in the turns that follow.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 50);
    figures.longestGapMs = probe.Stop();
    figures.records = window.Bench().Items().size();
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FixNumberFormat();
    int megabytes = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::atoi(argv[i + 1]);
    }
    char folder[] = "/tmp/bench-csv-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::filesystem::path file = std::filesystem::path(folder) / "large.csv";
    const std::uintmax_t size = WriteLargeCsv(file, static_cast<std::uintmax_t>(megabytes) << 20);
    const double fileMegabytes = static_cast<double>(size) / (1 << 20);
    std::filesystem::current_path(folder);

    bool ok = true;
    {
        MainWindow window(MainWindowSetup{folder, std::filesystem::path(argv[0]).parent_path().string(),
                                          ProgramVersionText(), {}});
        window.show();
        QApplication::processEvents();
        const long baseline = PeakMegabytes();
        std::printf("file: %.1f MB\n", fileMegabytes);
        for (const char* which : {"first load", "second load, replacing the first"}) {
            const LoadFigures figures = LoadThroughWindow(window, file);
            const long peak = PeakMegabytes() - baseline;
            ok = ok && figures.shown;
            std::printf("%s: %zu records %s in %lld ms; longest GUI-thread step %lld ms; peak %ld MB above the "
                        "window's start (%.1f times the file)\n",
                        which, figures.records, figures.shown ? "shown" : "NOT shown",
                        static_cast<long long>(figures.totalMs), static_cast<long long>(figures.longestGapMs), peak,
                        static_cast<double>(peak) / fileMegabytes);
        }
    }
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return ok ? 0 : 1;
}
