// tessaline-console run as a program against the virtual bench: its exit status
// and how it prints registers that never answered.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "BenchSession.h"
#include "VirtualBus.h"
#include "app/buslink/DriverLibrary.h"

namespace tessaline {
namespace {

// The status stays -1 when popen fails or when the shell did not exit normally; a console that
// hangs is stopped by timeout, which still exits normally with its own status.
struct ConsoleRun {
    int status = -1;
    std::string output;
};

// Runs the console in the current folder, where the session's CORVANE.INI lies.
ConsoleRun RunConsole() {
    // 2>&1 merges stderr into the captured output, so the test can see the "error:" line as well
    // as the register table; timeout 60 keeps a console that hangs from stalling the suite.
    const std::string command = "timeout 60 " + ProgramDirectory() + "/tessaline-console 2>&1";
    ConsoleRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = pclose(pipe);
    // WEXITSTATUS is only meaningful when WIFEXITED holds, so a shell ended by a signal reads as
    // -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The register lines of one device: "  12    8  name  value".
std::vector<std::string> RegisterLines(const std::string& output, int device) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    char prefix[8];
    // The device number is right-aligned in three columns and followed by two spaces: device 5
    // gives "  5  " and device 12 gives " 12  ". Eight bytes hold any three-digit number with its
    // terminator.
    std::snprintf(prefix, sizeof prefix, "%3d  ", device);
    for (std::string line; std::getline(in, line);) {
        // rfind(prefix, 0) == 0 is a starts-with test. Lines that hold '[' are left out even when
        // they start with the prefix.
        if (line.rfind(prefix, 0) == 0 && line.find('[') == std::string::npos) lines.push_back(line);
    }
    return lines;
}

bool EndsWithUnknown(const std::string& line) { return line.size() >= 2 && line.substr(line.size() - 2) == " ?"; }

class ConsoleOnBench : public ::testing::Test {
protected:
    void SetUp() override {
        const auto error = session.Start(std::string(BENCH_DIR) + "/default.json");
        ASSERT_FALSE(error) << *error;
    }
    testing::BenchSession session;
};

TEST_F(ConsoleOnBench, AHealthyBenchPrintsEveryValueAndSucceeds) {
    const ConsoleRun run = RunConsole();
    EXPECT_EQ(run.status, 0) << run.output;
    const auto pump = RegisterLines(run.output, 5);
    ASSERT_FALSE(pump.empty()) << run.output;
    for (const auto& line : pump) EXPECT_FALSE(EndsWithUnknown(line)) << line;
    EXPECT_THAT(run.output, ::testing::HasSubstr("Motor speed"));
}

TEST_F(ConsoleOnBench, RegistersThatNeverAnsweredAreUnknownAndTheRunFails) {
    // With no values from device 12, the console must report the time-out, exit with 1, and print
    // every one of the heater's lines ending in " ?".
    session.OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(12)->Faults().noValues = true; });
    const ConsoleRun run = RunConsole();
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_THAT(run.output, ::testing::HasSubstr("error: Timeout on reading registers"));
    const auto heater = RegisterLines(run.output, 12);
    ASSERT_FALSE(heater.empty()) << run.output;
    for (const auto& line : heater) EXPECT_TRUE(EndsWithUnknown(line)) << line;
}

}  // namespace
}  // namespace tessaline
