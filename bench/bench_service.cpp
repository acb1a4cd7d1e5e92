// The service tasks of tessaline-cli against the virtual bench, its serial line
// paced like a real adapter's at 115200 and 921600 bit/s: the scan, the load of
// every menu and error list, the reading of every register and of one register
// after the load (each through the tool's own session, in this process), and the
// whole `dump` and `get` commands as a user runs them. Each figure is set beside
// the line's own floor: the bytes that crossed the line, both ways, at 10 bits a
// byte, which a strict request-and-answer exchange cannot beat.
//
//   bench_service [BAUD...]     (default: 115200 921600)
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSession.h"
#include "Session.h"
#include "app/buslink/DriverLibrary.h"

namespace {

using namespace tessaline;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kPump = 5;
constexpr std::uint8_t kSetpoint = 9;

class Figures {
public:
    Figures(testing::BenchSession& bench, unsigned baud) : bench_(bench), baud_(baud) {}

    // Runs task and prints its time beside the floor of the bytes it moved.
    template <typename Task>
    bool Measure(const char* label, Task&& task) {
        const auto before = bench_.Runtime().BytesOnLine();
        const auto start = Clock::now();
        const bool ok = task();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const auto after = bench_.Runtime().BytesOnLine();
        const auto toAdapter = after.fromDriver - before.fromDriver;
        const auto fromAdapter = after.toDriver - before.toDriver;
        const double floor = static_cast<double>(toAdapter + fromAdapter) * 10 / baud_;
        std::printf("  %-28s %8.3f s  %7llu + %7llu bytes  floor %7.3f s  %7.1f x%s\n", label, seconds,
                    static_cast<unsigned long long>(toAdapter), static_cast<unsigned long long>(fromAdapter), floor,
                    floor > 0 ? seconds / floor : 0.0, ok ? "" : "  FAILED");
        return ok;
    }

private:
    testing::BenchSession& bench_;
    unsigned baud_;
};

// The tool as a user runs it; true on exit status 0. Its output is not wanted here.
bool RunCli(const std::string& port, const std::string& args) {
    const std::string command = "timeout 120 " + ProgramDirectory() + "/tessaline-cli --connection 2 --port " + port +
                                " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MeasureAt(unsigned baud) {
    testing::BenchSession bench(baud);
    if (const auto error = bench.Start(std::string(BENCH_DIR) + "/default.json")) {
        std::fprintf(stderr, "bench_service: %s\n", error->c_str());
        return false;
    }
    std::printf("default bench, serial line at %u bit/s        time     to + from adapter    line floor   ratio\n",
                baud);
    Figures figures(bench, baud);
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

}  // namespace

int main(int argc, char** argv) {
    std::vector<unsigned> rates;
    for (int i = 1; i < argc; ++i) rates.push_back(static_cast<unsigned>(std::strtoul(argv[i], nullptr, 10)));
    if (rates.empty()) rates = {115200, 921600};
    bool ok = true;
    for (const unsigned baud : rates) {
        if (baud == 0) {
            std::fprintf(stderr, "usage: bench_service [BAUD...]\n");
            return 2;
        }
        ok &= MeasureAt(baud);
    }
    return ok ? 0 : 1;
}
