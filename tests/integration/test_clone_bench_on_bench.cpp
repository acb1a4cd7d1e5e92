// tessaline-cli's bench clone and its dump against the virtual bench: a clone made
// through either adapter plays the instruments as they are, and the dump writes
// what the window's "Save to CSV" writes. Registers that move by themselves are
// compared in everything but their value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BenchFile.h"
#include "BenchSession.h"
#include "CliOnBench.h"
#include "DeviceBlocks.h"
#include "RecordingUserPort.h"
#include "VirtualBus.h"
#include "app/Workbench.h"
#include "app/buslink/BlockCrc.h"
#include "app/menus/CsvWriter.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::BenchSession;
using testing::kService;

// tessaline-cli with args, settings from the current folder.
testing::CliRun RunCli(const std::string& args) { return testing::RunCommandLine(testing::CliHere(args)); }

std::string DefaultBench() { return std::string(BENCH_DIR) + "/default.json"; }

// (device, register) of the registers whose value moves by itself.
std::set<std::pair<int, int>> MovingRegisters(const bench::BenchDescription& description) {
    std::set<std::pair<int, int>> moving;
    for (const auto& device : description.devices) {
        for (const auto& entry : device.menu) {
            if (entry.generator && entry.generator->kind != bench::Generator::Kind::Constant) {
                moving.insert({device.address, entry.reg});
            }
        }
    }
    return moving;
}

// The CSV text's lines, the date of the first one and the values of moving
// registers taken out.
std::vector<std::string> ComparableLines(const std::string& csv, const std::set<std::pair<int, int>>& moving) {
    std::vector<std::string> lines;
    std::istringstream in(csv);
    for (std::string line; std::getline(in, line);) {
        if (lines.empty()) line = line.substr(0, line.find("Date:"));
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ';');) fields.push_back(field);
        const bool registerRow = fields.size() == 13 && fields[1].starts_with('$') && fields[2].starts_with('$');
        if (registerRow &&
            moving.count({std::stoi(fields[1].substr(1), nullptr, 16), std::stoi(fields[2].substr(1), nullptr, 16)})) {
            line = line.substr(0, line.rfind(';') + 1) + "(moves)";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string Options(int connectionType, const BenchSession& bench) {
    return "--connection " + std::to_string(connectionType) + " --port " + bench.PortPath() + " ";
}

// Made through the serial adapter or through slcan, the clone holds every block
// exactly as the devices sent it, and a dump of the clone is a dump of the original.
TEST(CloneBench, TheClonePlaysTheInstrumentsAsTheyAre) {
    const struct {
        const char* adapter;
        bench::LinkProtocol protocol;
        int connectionType;
    } cases[] = {{"serial adapter", bench::LinkProtocol::Packets, 2}, {"slcan adapter", bench::LinkProtocol::Slcan, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adapter);
        BenchSession original(0, c.protocol);
        ASSERT_FALSE(original.Start(DefaultBench()));
        const std::filesystem::path cloneFile = std::filesystem::current_path() / "clone.json";
        const auto cloned =
            RunCli(Options(c.connectionType, original) + kService + " clone-bench --out " + cloneFile.string());
        ASSERT_EQ(cloned.status, 0) << cloned.err;
        const auto clone = bench::LoadBenchFile(cloneFile.string());
        ASSERT_TRUE(clone.bench) << clone.error;

        const auto& devices = original.Description().devices;
        ASSERT_EQ(clone.bench->devices.size(), devices.size());
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const auto& played = clone.bench->devices[i];
            const auto& real = devices[i];
            SCOPED_TRACE(real.name);
            EXPECT_EQ(played.address, real.address);
            EXPECT_EQ(played.name, real.name);
            EXPECT_EQ(played.menuBlock, bench::BuildMenuBlock(real.menu));
            EXPECT_TRUE(BlockIsValid(played.menuBlock));
            EXPECT_EQ(played.errorBlock, bench::BuildErrorBlock(real.errors));
            EXPECT_EQ(played.dataFile, real.dataFile);
            // Measured from the values' arrival, which a busy machine holds up at times.
            EXPECT_LE(std::chrono::abs(played.listenPeriod - real.listenPeriod) * 5, real.listenPeriod);
            // The error bits as reported; scheduled ones change with time.
            if (real.errorSchedule.steps.empty()) {
                EXPECT_EQ(played.initialErrors, real.initialErrors);
            }
        }

        const auto dumped = RunCli(Options(c.connectionType, original) + "dump");
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        BenchSession playing;
        ASSERT_FALSE(playing.Start(cloneFile.string()));
        const auto replayed = RunCli(Options(2, playing) + "dump");
        ASSERT_EQ(replayed.status, 0) << replayed.err;
        const auto moving = MovingRegisters(original.Description());
        EXPECT_EQ(ComparableLines(replayed.out, moving), ComparableLines(dumped.out, moving));
    }
}

class WindowOnBench : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(bench.Start(DefaultBench()));
        window.SetConnectionType(2);
    }
    // The watch worker may wait for a GUI call that nobody runs any more.
    void TearDown() override { user.BeginShutdown(); }

    // Ticks as the window's 100 ms timer does until the procedure rests.
    void RunUntilRest() {
        for (int tick = 0; tick < 1000; ++tick) {
            const auto phase = window.CurrentPhase();
            if (phase == Workbench::Phase::Hidden || phase == Workbench::Phase::Choosing) return;
            window.WaitForWork(100ms);
            window.Tick();
        }
        ADD_FAILURE() << "the procedure never came to rest";
    }

    BenchSession bench;
    testing::RecordingUserPort user;
    Workbench window{user, ProgramDirectory()};
};

// The tool reads by answers, the window by its timer: the file is the same.
TEST_F(WindowOnBench, TheDumpWritesTheCsvOfSaveToCsv) {
    const auto dumped = RunCli(Options(2, bench) + "dump");
    ASSERT_EQ(dumped.status, 0) << dumped.err;

    ASSERT_TRUE(window.Connect());
    RunUntilRest();
    window.Load({5, 12, 20, 33});
    RunUntilRest();
    ASSERT_TRUE(window.ReadAllRegisters());
    RunUntilRest();
    EXPECT_FALSE(window.Capture().ReadAllTimedOut());
    const auto moving = MovingRegisters(bench.Description());
    EXPECT_EQ(ComparableLines(dumped.out, moving), ComparableLines(CsvText(window.Items(), ""), moving));
}

}  // namespace
}  // namespace tessaline
