// "Offline: Load CSV" of a large file as the window does it: the file read on the
// load job's worker, then the tree built and shown on the GUI thread. Prints the
// time of each step and the peak memory of the process against the file's size
// (the goal is a small multiple of it).
//
//   bench_csv_load [--megabytes N]
//     N: size of the generated file (default 60)
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/menus/CsvLoadJob.h"
#include "app/menus/CsvWriter.h"
#include "app/browse/ItemTree.h"
#include "app/ui/DeviceTree.h"

namespace {

using namespace tessaline;
using Clock = std::chrono::steady_clock;

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int megabytes = 60;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--megabytes") == 0) megabytes = std::atoi(argv[i + 1]);
    }
    char folder[] = "/tmp/bench-csv-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::filesystem::path file = std::filesystem::path(folder) / "large.csv";
    const std::uintmax_t size = WriteLargeCsv(file, static_cast<std::uintmax_t>(megabytes) << 20);
    const long baseline = PeakMegabytes();

    ItemList items;
    const auto readStart = Clock::now();
    CsvLoadJob job(file.string());
    while (!job.WaitUntilFinished(std::chrono::milliseconds(100))) {
    }
    const CsvLoadResult result = job.TakeRows(items);
    const double readMs = MillisecondsSince(readStart);
    const long afterRead = PeakMegabytes();

    const auto treeStart = Clock::now();
    const ItemTree built = BuildItemTree(items, AccessLevel::Advanced);
    StoreTreeIndices(items, built);
    DeviceTree tree;
    tree.Show(built);
    const double treeMs = MillisecondsSince(treeStart);
    const long afterTree = PeakMegabytes();

    std::printf("file: %.1f MB, %zu records, %s\n", static_cast<double>(size) / (1 << 20), items.size(),
                result.ok ? "loaded" : result.error.c_str());
    std::printf("read on the worker: %.0f ms, peak %ld MB above the start\n", readMs, afterRead - baseline);
    std::printf("tree built and shown: %.0f ms, peak %ld MB above the start (%.1f times the file)\n", treeMs,
                afterTree - baseline, static_cast<double>(afterTree - baseline) / (static_cast<double>(size) / (1 << 20)));
    std::filesystem::remove_all(folder);
    return result.ok ? 0 : 1;
}
