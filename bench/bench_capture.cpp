// tessaline-cli's capture under a flood: the adapter's end of a pseudo-terminal
// writes numbered frames as fast as the port takes them while `monitor --candump`
// runs on the other end through libcorvane.so, or through libslcan.so with the
// adapter writing slcan lines. Prints the frames per second
// captured, the frames dropped at each queue as the program counts them, the frames
// missing from the numbered sequence in the log, the program's CPU share and its
// memory (resident after one second and at its peak, to see that it stays flat).
//
//   bench_capture [--seconds N] [--rate F] [--connection 2|3]
//     N: length of the capture (default 5; 30 for the long run)
//     F: frames per second the adapter sends (default 0: as fast as the port takes
//        them); 17000 is about the most a 1 Mbit/s bus carries
//     --connection 3: the slcan adapter (default 2, the serial adapter)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <thread>

#include "app/buslink/DriverLibrary.h"
#include "frame_literal.h"
#include "pty_adapter.h"
#include "slcan_codec.h"

namespace {

using tessaline::testing::Bytes;
using tessaline::testing::MakeFrame;
using tessaline::testing::NumberedPacket;
using tessaline::testing::PtyAdapter;

constexpr std::uint32_t kBatch = 2000;
constexpr int kSerialAdapter = 2;
constexpr int kSlcanAdapter = 3;

// The slcan line of the same numbered frame as NumberedPacket.
Bytes NumberedLine(std::uint32_t n) {
    const CanFrame frame = MakeFrame(0x1FEA3F02, UCAN_FORMAT_EXTENDED, 8,
                                     {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                      static_cast<std::uint8_t>(n >> 16), 0xC0, 0xDB, 0, 0, 0});
    std::uint8_t line[slcan::kMaxEncodedFrame];
    return Bytes(line, line + slcan::EncodeFrame(frame, line));
}

long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

struct LogFigures {
    std::uint64_t frames = 0;
    std::uint64_t missing = 0;     // gaps in the numbering between the first and the last frame
    std::uint64_t backwards = 0;   // frames whose number is below the one before
    std::string firstAnomaly;
};

// The numbered frames carry their number in data bytes 0..2, low byte first.
LogFigures ReadLog(const std::string& path) {
    static const std::regex line(R"(^\(\d+\.\d{6}\) can0 [0-9A-F]{8}#([0-9A-F]{6}).*$)");
    LogFigures figures;
    std::ifstream in(path);
    std::uint32_t expected = 0;
    bool first = true;
    for (std::string text; std::getline(in, text);) {
        std::smatch match;
        if (!std::regex_match(text, match, line)) continue;
        const std::uint32_t bytes = static_cast<std::uint32_t>(std::stoul(match[1].str(), nullptr, 16));
        const std::uint32_t number = (bytes >> 16) | (bytes & 0xFF00u) | ((bytes & 0xFFu) << 16);
        const std::uint32_t step = (number - expected) & 0xFFFFFFu;
        if (!first && step != 0) {
            if (figures.firstAnomaly.empty()) figures.firstAnomaly = text + " after " + std::to_string(expected - 1);
            if (step >= 0x800000u) ++figures.backwards;
            else figures.missing += step;
        }
        first = false;
        expected = (number + 1) & 0xFFFFFFu;
        ++figures.frames;
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 5;
    double rate = 0;
    int connection = kSerialAdapter;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--seconds") seconds = std::atof(argv[i + 1]);
        if (std::string(argv[i]) == "--rate") rate = std::atof(argv[i + 1]);
        if (std::string(argv[i]) == "--connection") connection = std::atoi(argv[i + 1]);
    }
    if (seconds <= 0 || rate < 0 || (connection != kSerialAdapter && connection != kSlcanAdapter)) {
        std::cerr << "usage: bench_capture [--seconds N] [--rate F] [--connection 2|3]\n";
        return 2;
    }
    char folder[] = "/tmp/bench-capture-XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string log = std::string(folder) + "/capture.log";
    const std::string summary = std::string(folder) + "/summary.txt";

    PtyAdapter adapter;
    const std::string cli = tessaline::ProgramDirectory() + "/tessaline-cli";
    const std::string secondsText = std::to_string(seconds);
    const std::string connectionText = std::to_string(connection);
    const auto numbered = connection == kSlcanAdapter ? NumberedLine : NumberedPacket;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen(summary.c_str(), "w", stderr);
        execl(cli.c_str(), cli.c_str(), "--connection", connectionText.c_str(), "--port", adapter.PortPath().c_str(), "--level", "2",
              "--password", "eBxq41u", "monitor", "--seconds", secondsText.c_str(), "--candump", log.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    // Bytes written before the driver has put the port in raw mode would pass the
    // terminal's line editing; the flood starts once the driver has spoken to the adapter.
    if (adapter.Receive(1, std::chrono::seconds(10)).empty()) std::cerr << "the program never opened the port\n";
    std::atomic<bool> flooding{true};
    std::uint64_t sent = 0;
    std::thread flood([&] {
        const auto floodStart = std::chrono::steady_clock::now();
        while (flooding.load()) {
            if (rate > 0) {
                std::this_thread::sleep_until(floodStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                               std::chrono::duration<double>(double(sent) / rate)));
            }
            Bytes stream;
            for (std::uint32_t n = 0; n < kBatch; ++n) {
                const Bytes packet = numbered(static_cast<std::uint32_t>(sent + n));
                stream.insert(stream.end(), packet.begin(), packet.end());
            }
            try {
                adapter.Send(stream);
            } catch (const std::exception&) {
                return;  // the program has closed the port
            }
            sent += kBatch;
        }
    });

    std::this_thread::sleep_for(std::chrono::seconds(1));  // a figure taken at a moment, not a synchronisation
    const long residentAfterOneSecond = ResidentKiB(child);
    int status = 0;
    waitpid(child, &status, 0);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    flooding = false;
    adapter.HangUp();
    flood.join();

    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    const LogFigures figures = ReadLog(log);
    std::ifstream summaryIn(summary);
    const std::string summaryText((std::istreambuf_iterator<char>(summaryIn)), std::istreambuf_iterator<char>());

    std::printf("capture through %s for %.0f s (program ran %.1f s), %s, exit status %d\n",
                connection == kSlcanAdapter ? "libslcan.so" : "libcorvane.so", seconds, wall,
                rate > 0 ? ("adapter sending " + std::to_string(static_cast<long>(rate)) + " frames/s").c_str()
                         : "adapter sending as fast as the port takes frames",
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    std::printf("frames captured:         %llu (%.0f frames/s)\n", static_cast<unsigned long long>(figures.frames),
                static_cast<double>(figures.frames) / seconds);
    std::printf("missing in the sequence: %llu, out of order: %llu %s\n", static_cast<unsigned long long>(figures.missing),
                static_cast<unsigned long long>(figures.backwards), figures.firstAnomaly.c_str());
    std::printf("program's own count:     %s", summaryText.c_str());
    std::printf("CPU share:               %.0f %% of one core\n", 100.0 * cpu / wall);
    std::printf("memory:                  %ld KiB resident after 1 s, %ld KiB peak\n", residentAfterOneSecond,
                usage.ru_maxrss);
    std::filesystem::remove_all(folder);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && figures.missing == 0 && figures.backwards == 0 ? 0 : 1;
}
