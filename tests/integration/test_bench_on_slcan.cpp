// The workbench core through the real libslcan.so, connection type 3, on the
// virtual bench speaking slcan: it connects, scans, loads and reads the bench as
// through the serial driver, and tessaline-cli's dump is the same file over
// either adapter.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "tests/support/TempWorkDir.h"
#include "BenchOnCorvane.h"

namespace tessaline {
namespace {

using testing::BenchOnCorvane;
using testing::BenchSession;

class BenchOnSlcan : public BenchOnCorvane {
protected:
    BenchOnSlcan() : BenchOnCorvane(bench::LinkProtocol::Slcan) {}
    int ConnectionType() const override { return 3; }
};

TEST_F(BenchOnSlcan, ScansLoadsAndReadsTheBench) { ScanLoadAndReadTheWholeBench(); }

TEST_F(BenchOnSlcan, DisconnectsAndConnectsAgain) { ReconnectAndScanAgain(); }

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The default bench with every register holding still, so that two dumps can be
// compared byte for byte.
std::filesystem::path StillBench(const std::filesystem::path& folder) {
    const std::string text = ReadFile(std::string(BENCH_DIR) + "/default.json");
    const std::filesystem::path still = folder / "still.json";
    std::ofstream(still) << std::regex_replace(text, std::regex(R"(, "generator": \{[^}]*\})"), "");
    return still;
}

// tessaline-cli dump through connectionType on a bench speaking protocol; the
// file's text with its dates taken out.
std::string Dump(const std::filesystem::path& benchFile, bench::LinkProtocol protocol, int connectionType,
                 const std::filesystem::path& out) {
    BenchSession session(0, protocol);
    if (const auto error = session.Start(benchFile.string())) {
        ADD_FAILURE() << *error;
        return {};
    }
    const std::string command = "timeout 120 " + ProgramDirectory() + "/tessaline-cli --connection " +
                                std::to_string(connectionType) + " --port " + session.PortPath() + " dump --out " +
                                out.string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return std::regex_replace(ReadFile(out), std::regex("Date: [^\r\n]*"), "Date:");
}

TEST(DumpOverSlcan, IsTheFileTakenOverCorvane) {
    const testing::TempWorkDir scratch(testing::TempWorkDir::Mode::Stay);
    const std::filesystem::path& folder = scratch.path();
    const auto bench = StillBench(folder);
    const std::string overCorvane = Dump(bench, bench::LinkProtocol::Packets, 2, folder / "corvane.csv");
    const std::string overSlcan = Dump(bench, bench::LinkProtocol::Slcan, 3, folder / "slcan.csv");
    ASSERT_GT(overCorvane.size(), 1000u);
    EXPECT_EQ(overSlcan, overCorvane);
}

}  // namespace
}  // namespace tessaline
