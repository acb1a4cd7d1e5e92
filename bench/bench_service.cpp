// The service tasks of tessaline-cli against the virtual bench, its serial line
// paced like a real adapter's at 115200 and 921600 bit/s: the scan, the load of
// every menu and error list, the reading of every register and of one register
// after the load (each through the tool's own session, in this process), and the
// whole `dump` and `get` commands as a user runs them. Each figure is set beside
// the line's own floor: the bytes that crossed the line, both ways, at 10 bits a
// byte, which a strict request-and-answer exchange cannot beat. Every task runs
// --rounds times (default 3); the median and the best time are shown, since a busy
// machine holds up single runs.
//
//   bench_service [--rounds N] [BAUD...]     (default: 115200 921600)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BenchSession.h"
#include "Session.h"
#include "app/buslink/DriverLibrary.h"

namespace {

using namespace tessaline;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kPump = 5;
constexpr std::uint8_t kSetpoint = 9;

struct Sample {
    double seconds = 0;
    std::uint64_t toAdapter = 0;
    std::uint64_t fromAdapter = 0;
};

class Figures {
public:
    explicit Figures(testing::BenchSession& bench) : bench_(bench) {}

    // Runs task once more for label and keeps its time and the bytes it moved.
    template <typename Task>
    bool Measure(const std::string& label, Task&& task) {
        const auto before = bench_.Runtime().BytesOnLine();
        const auto start = Clock::now();
        const bool ok = task();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto after = bench_.Runtime().BytesOnLine();
        auto row = std::find_if(rows_.begin(), rows_.end(), [&](const auto& r) { return r.first == label; });
        if (row == rows_.end()) row = rows_.insert(rows_.end(), {label, {}});
        row->second.push_back({seconds, after.fromDriver - before.fromDriver, after.toDriver - before.toDriver});
        if (!ok) std::fprintf(stderr, "bench_service: %s failed\n", label.c_str());
        return ok;
    }

    void Print(unsigned baud) const {
        std::printf("default bench, serial line at %u bit/s, %zu rounds\n", baud,
                    rows_.empty() ? std::size_t{0} : rows_.front().second.size());
        std::printf("  %-28s %8s %8s   %17s %9s %7s\n", "", "median", "best", "to + from adapter", "floor", "ratio");
        for (const auto& [label, samples] : rows_) {
            std::vector<Sample> sorted = samples;
            std::sort(sorted.begin(), sorted.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
            const Sample& median = sorted[sorted.size() / 2];
            const double floor = static_cast<double>(median.toAdapter + median.fromAdapter) * 10 / baud;
            std::printf("  %-28s %7.3fs %7.3fs   %7llu + %7llu %8.4fs %6.1fx\n", label.c_str(), median.seconds,
                        sorted.front().seconds, static_cast<unsigned long long>(median.toAdapter),
                        static_cast<unsigned long long>(median.fromAdapter), floor,
                        floor > 0 ? median.seconds / floor : 0.0);
        }
    }

private:
    testing::BenchSession& bench_;
    std::vector<std::pair<std::string, std::vector<Sample>>> rows_;
};

// The tool as a user runs it; true on exit status 0. Its output is not wanted here.
bool RunCli(const std::string& port, const std::string& args) {
    const std::string command = "timeout 120 " + ProgramDirectory() + "/tessaline-cli --connection 2 --port " + port +
                                " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Round(testing::BenchSession& bench, Figures& figures) {
    bool ok = true;
    {
        cli::CommonOptions options;
        options.connection = 2;
        options.port = bench.PortPath();
        cli::Session session(options);
        ok &= figures.Measure("scan", [&] { return session.Connect() == 0; });
        std::vector<std::uint8_t> ids;
        for (const DeviceEntry& device : session.Bench().Devices()) ids.push_back(device.id);
        ok &= figures.Measure("load (menus + error lists)", [&] { return session.Load(ids) == 0; });
        ok &= figures.Measure("read of every register", [&] { return session.ReadAll() == 0; });
        MenuItemType* setpoint = nullptr;
        for (const auto& item : session.Bench().Items()) {
            if (item->deviceId == kPump && item->regId == kSetpoint) setpoint = item.get();
        }
        ok &= setpoint != nullptr &&
              figures.Measure("get of one register", [&] { return session.Read({setpoint}) == 0; });
    }
    const std::string port = bench.PortPath();
    ok &= figures.Measure("tessaline-cli dump", [&] { return RunCli(port, "dump"); });
    ok &= figures.Measure("tessaline-cli get PUMP 9", [&] {
        return RunCli(port, "get " + std::to_string(kPump) + " " + std::to_string(kSetpoint));
    });
    return ok;
}

bool MeasureAt(unsigned baud, int rounds) {
    testing::BenchSession bench(baud);
    if (const auto error = bench.Start(std::string(BENCH_DIR) + "/default.json")) {
        std::fprintf(stderr, "bench_service: %s\n", error->c_str());
        return false;
    }
    Figures figures(bench);
    bool ok = true;
    for (int round = 0; round < rounds; ++round) ok &= Round(bench, figures);
    figures.Print(baud);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> rates;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            rates.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
        }
    }
    if (rates.empty()) rates = {115200, 921600};
    if (rounds < 1 || std::find(rates.begin(), rates.end(), 0u) != rates.end()) {
        std::fprintf(stderr, "usage: bench_service [--rounds N] [BAUD...]\n");
        return 2;
    }
    bool ok = true;
    for (const unsigned baud : rates) ok &= MeasureAt(baud, rounds);
    return ok ? 0 : 1;
}
