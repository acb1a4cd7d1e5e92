// tessaline-cli against the virtual bench: its commands at work, and the exit
// status of each kind of failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "CliOnBench.h"
#include "VirtualBus.h"
#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"
#include "app/menus/CsvFile.h"
#include "app/menus/CsvWriter.h"
#include "app/tools/FrameMonitorLine.h"

namespace tessaline {
namespace {

using ::testing::HasSubstr;
// The fixture and its helpers.
using namespace tessaline::testing;

// The four bench devices come out by ID, 5 before 12 before 20 before 33, one "ID NAME" line each.
// The JSON check takes 23 characters: the 22 of the first record and its newline, so it proves the
// first record is PUMP and that records are split one per line.
TEST_F(CliOnBench, ScanListsEveryDeviceInAscendingOrder) {
    const CliRun run = Cli("scan");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "5 PUMP\n12 HEATER\n20 VALVE\n33 LOADTEST\n");
    EXPECT_EQ(Cli("--json scan").out.substr(0, 23), R"({"id":5,"name":"PUMP"})" "\n");
}

// The dump loads back with the workbench's own reader to the same items and
// values: saved again, they give the same bytes.
TEST_F(CliOnBench, DumpWritesACsvFileThatLoadsBackToTheSameItemsAndValues) {
    // With --out the CSV goes only to the file, so anything on standard output would be a stray
    // write.
    const CliRun run = Cli("dump --out dump.csv");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string bytes = ReadFile("dump.csv");
    ItemList items;
    const CsvLoadResult loaded = LoadCsv("dump.csv", items);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_GE(items.size(), 150u);
    // The date is the text after "Date: " (6 characters, hence the +6) on the first CRLF-ended
    // line. Passing that same date to CsvText lets the re-saved text match byte for byte, so any
    // change in items, values, order or line ends fails the next check.
    const std::string firstLine = bytes.substr(0, bytes.find("\r\n"));
    const std::string date = firstLine.substr(firstLine.find("Date: ") + 6);
    EXPECT_EQ(CsvText(items, date), bytes);
    // PUMP is device 5 and register 9 is its speed setpoint, which the bench starts at 1500.
    const auto setpoint = std::find_if(items.begin(), items.end(),
                                       [](const auto& item) { return item->deviceId == 5 && item->regId == 9; });
    ASSERT_NE(setpoint, items.end());
    EXPECT_EQ(std::get<std::int64_t>((*setpoint)->Value()), 1500) << "the bench's setpoint";
    EXPECT_TRUE(std::all_of(items.begin(), items.end(), [](const auto& item) { return item->ValueKnown(); }));

    // Without --out the dump goes to standard output, and --devices narrows it to the named
    // device.
    const CliRun pump = Cli("dump --devices PUMP");
    EXPECT_EQ(pump.status, 0) << pump.err;
    EXPECT_THAT(pump.out, ::testing::StartsWith("Device: PUMP"));
    EXPECT_THAT(pump.out, ::testing::Not(HasSubstr("HEATER"))) << "only the device asked for";
}

TEST_F(CliOnBench, ADumpWithRegistersThatNeverAnswerLeavesThemEmptyAndFails) {
    // Only HEATER (12) is made to leave its reads unanswered, so the timeout and status 5 come
    // from that device alone.
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(12)->Faults().noValues = true; });
    const CliRun run = Cli("dump");
    EXPECT_EQ(run.status, 5) << run.err;
    EXPECT_THAT(run.err, HasSubstr("Timeout on reading registers"));
    int heaterRows = 0;
    for (const std::string& line : Lines(run.out)) {
        // rfind at position 0 matches only at the start of a line, so this keeps HEATER's rows
        // that begin "HEATER  ;$C;" and leaves out those that contain ";$FF;".
        if (line.rfind("HEATER  ;$C;", 0) != 0 || line.find(";$FF;") != std::string::npos) continue;
        ++heaterRows;
        // The value is the last field, so a row ending in ";\r" has nothing after its last
        // separator: the unanswered register is written empty, not with a made-up value.
        EXPECT_EQ(line.substr(line.rfind(';')), ";\r") << line;
    }
    // Without this, the loop above would pass even if no HEATER row matched at all.
    EXPECT_GT(heaterRows, 0) << run.out;
}

// get asks the device for its one register, and set asks for the register it has
// just written, nothing else: the menu load aside, a read is one round trip.
TEST_F(CliOnBench, GetAndSetReadOnlyTheirRegister) {
    // The workbench's frames to PUMP from the log's entry first on: the single
    // reads of menu registers (block acknowledgements and probes are on fixed ones)
    // as "r<reg>", writes as "w<reg>".
    const auto requestsSince = [&](std::size_t first) {
        // Scans the log from index first. It keeps workbench frames sent to device 5 on registers
        // above reg::DataFile, so probes and block acknowledgements on the fixed registers below
        // do not count.
        return OnBus([&](bench::VirtualBus& bus) {
            std::vector<std::string> requests;
            for (std::size_t i = first; i < bus.Log().size(); ++i) {
                const CanFrame& frame = bus.Log()[i].frame;
                if (bus.Log()[i].origin != bench::FrameOrigin::Workbench || FrameDest(frame) != 5 ||
                    FrameReg(frame) < reg::DataFile + 1) {
                    continue;
                }
                // A read counts only when its flags are exactly fl::Rtr. A listening request such
                // as fl::Rtr | fl::R has another bit set and is not counted. Any frame with the
                // fl::W bit counts as a write.
                if (FrameFlags(frame) == fl::Rtr) requests.push_back("r" + std::to_string(FrameReg(frame)));
                if (FrameFlags(frame) & fl::W) requests.push_back("w" + std::to_string(FrameReg(frame)));
            }
            return requests;
        });
    };
    // The size is taken before the set, so the get's earlier "r9" is not counted against the set.
    const auto logSize = [&] { return OnBus([](bench::VirtualBus& bus) { return bus.Log().size(); }); };

    CliRun run = Cli("get PUMP 9");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1500 rpm\n");
    // Counting from the start of the log also covers the scan and menu load, so any other
    // menu-register read before the get would show up here.
    EXPECT_THAT(requestsSince(0), ::testing::ElementsAre("r9"));

    const std::size_t beforeSet = logSize();
    run = Cli("set PUMP 9 1700");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1700 rpm\n");
    // The write comes first and the read after it, so the 1700 printed is the device's value as
    // read back, not the typed text.
    EXPECT_THAT(requestsSince(beforeSet), ::testing::ElementsAre("w9", "r9"));
}

TEST_F(CliOnBench, SetLimitsTheValueAndOnlyAProgrammedValueSurvivesAPowerCycle) {
    const auto benchValue = [&](std::uint8_t reg) {
        return OnBus([&](bench::VirtualBus& bus) { return *bus.DeviceAt(5)->Value(reg, bench::BenchTime{0}); });
    };
    const auto powerCycle = [&] { OnBus([](bench::VirtualBus& bus) { bus.PowerCycle(bench::BenchTime{0}); }); };

    // 5000 is above what the register takes. The device keeps 3000, the command still ends with
    // status 0, and the note on standard error says the value was limited.
    CliRun run = Cli("set PUMP 9 5000");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "3000 rpm\n");
    EXPECT_THAT(run.err, HasSubstr("limited"));
    EXPECT_EQ(benchValue(9), bench::RegisterValue(std::int64_t{3000}));

    // Order matters here. The programmed 1200 comes first and the plain 1700 write comes after it,
    // so 1700 is live before the power cycle and only 1200 is left after it.
    run = Cli("set 5 \"Speed setpoint\" 1200 --program");
    EXPECT_EQ(run.status, 0) << run.err;
    run = Cli("set 5 9 1700");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Cli("get 5 9").out, "1700 rpm\n");
    powerCycle();
    run = Cli("get PUMP \"Speed setpoint\"");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1200 rpm\n") << "the programmed value, not the plain write after it";

    // The Mode register is set by its value text. Reading register 10 after the power cycle shows
    // that the programmed text survived.
    run = Cli("--json set 5 Mode Manual --program");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr(R"("value":"Manual")"));
    powerCycle();
    EXPECT_EQ(Cli("get 5 10").out, "Manual\n");
}

// Arguments that cannot be right end with status 2 and change nothing on the bench.
TEST_F(CliOnBench, BadArgumentsFailWithoutWriting) {
    // Status 2 marks arguments that cannot be right. "set 5 8 100" gets 8 instead, because
    // register 8 exists but may not be written; the same status is used for access-level refusals
    // elsewhere.
    struct Case {
        const char* args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"set 5 9 abc", 2, "not a valid value"},
        {"set 5 9 1e", 2, "not a valid value"},
        {"set 5 200 1", 2, "no such register"},
        {"set 64 9 1", 2, "no such device"},
        {"set 5 \"No such thing\" 1", 2, "has no register"},
        {"set 5 Mode Sideways", 2, "not a valid value"},
        {"set 5 8 100", 8, "may not be written"},
        {"--connection 7 scan", 2, "--connection"},
        {"get", 2, "DEVICE"},
        {"set-datafile 12 /nonexistent/file.bin --level 1 --password PRv53wd", 2, "cannot read"},
        {"watch 5 1 2 3 8 9 10 11 12 13", 2, "Maximum 8 registers can be watched at a time!"},
        {"watch 5 Sideways", 2, "has no register"},
        {"clone-bench", 2, "--out"},
        {"clone-bench --out clone.json --devices PUMP,TOOLONGNAME", 2, "no such device: TOOLONGNAME"},
    };
    // PUMP's register 9 is read before and after the cases; the same value both times shows none
    // of the cases wrote to it.
    const auto before = OnBus([](bench::VirtualBus& bus) { return *bus.DeviceAt(5)->Value(9, bench::BenchTime{0}); });
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args;
    }
    EXPECT_EQ(OnBus([](bench::VirtualBus& bus) { return *bus.DeviceAt(5)->Value(9, bench::BenchTime{0}); }), before);
}

// The block read from PUMP must equal the bench's own data file. It is then stored on HEATER (12),
// and HEATER's block read back must equal it.
TEST_F(CliOnBench, ADataFileMakesTheRoundTripThroughAFile) {
    CliRun run = Cli(std::string(kService) + " get-datafile PUMP pump.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File getted\n");
    const std::string block = ReadFile("pump.bin");
    const auto pumpFile = OnBus([](bench::VirtualBus& bus) { return bus.DeviceAt(5)->DataFile(); });
    EXPECT_EQ(block, std::string(pumpFile.begin(), pumpFile.end()));

    run = Cli(std::string(kService) + " set-datafile 12 pump.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File stored\n");
    run = Cli(std::string(kService) + " get-datafile HEATER heater.bin");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile("heater.bin"), block);
}

TEST_F(CliOnBench, EachKindOfFailureHasItsOwnStatus) {
    // The length is given explicitly so that good.bin holds exactly these five bytes. bad.bin
    // fails device 5's check with "Crc error!", while good.bin passes the check and is refused by
    // HEATER.
    std::ofstream("bad.bin", std::ios::binary) << "xx12345";
    std::ofstream("good.bin", std::ios::binary) << std::string("\xD6\x9D" "abc", 5);
    // The three faults map to three statuses. VALVE (20) goes silent, so it misses the scan (4).
    // HEATER refuses uploads (7). LOADTEST (33) leaves its reads unanswered (5).
    OnBus([](bench::VirtualBus& bus) {
        bus.DeviceAt(20)->Faults().silent = true;
        bus.DeviceAt(12)->Faults().refuseUpload = true;
        bus.DeviceAt(33)->Faults().noValues = true;
    });
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"get VALVE 8", 4, "did not answer the scan"},
        {std::string(kService) + " set-datafile 5 bad.bin", 6, "Crc error!"},
        {std::string(kService) + " set-datafile 12 good.bin", 7, "Bad file type!"},
        {"get 33 8", 5, "Timeout on reading registers"},
        {std::string(kService) + " get-datafile 20 none.bin", 4, "did not answer"},
        {"set-datafile 5 good.bin", 8, "Service"},
        {"monitor --seconds 1", 8, "Advanced"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args;
    }
    // A port that does not exist fails before any device is asked, with a status of its own, 3.
    const CliRun noAdapter = Cli("scan", "/nonexistent/port");
    EXPECT_EQ(noAdapter.status, 3) << noAdapter.err;
    EXPECT_THAT(noAdapter.err, HasSubstr("No connection"));
}

TEST_F(CliOnBench, ErrorsListsActiveErrorsAndTheCatalogue) {
    // Only the raised error is listed by default; --all adds the device's whole catalogue, where
    // the Sensor entry shows.
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(5)->RaiseErrors(0x0002); });
    CliRun run = Cli("errors");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(Lines(run.out), ::testing::Contains("5 PUMP: Overtemp;Motor temperature above limit"));
    run = Cli("errors --all");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(Lines(run.out), ::testing::Contains("5 PUMP: Sensor;CH;Speed sensor fault (either channel)"));
}

// Neither the new name nor the new ID is expected before the scan that follows.
TEST_F(CliOnBench, SetIdAndSetNameShowAtTheNextScan) {
    CliRun run = Cli(std::string(kAdvanced) + " set-name VALVE VALVE2");
    EXPECT_EQ(run.status, 0) << run.err;
    run = Cli(std::string(kAdvanced) + " set-id 20 21");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_THAT(Lines(Cli("scan").out), ::testing::Contains("21 VALVE2"));
    // Giving the device the ID it already has is refused with status 2.
    run = Cli(std::string(kAdvanced) + " set-id 21 21");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("ID must fit from 0 to 63"));
    // TOOLONGNAME has 11 characters, beyond the 8 the message allows.
    run = Cli(std::string(kAdvanced) + " set-name 21 TOOLONGNAME");
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr("Name should be 1..8 characters long"));
}

// A candump line back into a frame: "(secs.micros) iface ID#DATA" or "ID#R".
CanFrame FrameOfCandumpLine(const std::string& line) {
    // The ID has 8 hex digits, so every frame is extended. The data is R or whole hex pairs, and
    // zero pairs is allowed. For example, "#0A0B" gives Dlc 2 and Data {0x0A, 0x0B}.
    static const std::regex pattern(R"(^\(\d+\.\d{6}\) can0 ([0-9A-F]{8})#(R|(?:[0-9A-F]{2})*)$)");
    std::smatch match;
    // Value-initialised, so a line that does not match returns an all-zero frame, and a remote
    // frame keeps Dlc 0.
    CanFrame frame{};
    if (!std::regex_match(line, match, pattern)) {
        ADD_FAILURE() << "not a candump line: " << line;
        return frame;
    }
    frame.Id = static_cast<std::uint32_t>(std::stoul(match[1].str(), nullptr, 16));
    frame.FrameFormat = UCAN_FORMAT_EXTENDED;
    if (match[2] == "R") {
        frame.FrameFormat |= UCAN_FORMAT_REMOTE;
        return frame;
    }
    const std::string data = match[2].str();
    frame.Dlc = static_cast<std::uint8_t>(data.size() / 2);
    for (std::size_t i = 0; i < frame.Dlc; ++i) {
        frame.Data[i] = static_cast<std::uint8_t>(std::stoul(data.substr(2 * i, 2), nullptr, 16));
    }
    return frame;
}

// The monitor listens only: every frame it lists is one the bench sent, in the
// debugger's format, and the candump file holds the same frames, which can-utils
// reads back to the same identifiers and bytes.
TEST_F(CliOnBench, MonitorListsFramesAsTheDebuggerAndWritesACandumpLogThatCanUtilsReads) {
    // The bench's master is switched on so that frames pass between other nodes for the monitor to
    // hear.
    OnBus([](bench::VirtualBus& bus) { bus.Master().Enable(true, bench::BenchTime{0}); });
    const CliRun run = Cli(std::string(kAdvanced) + " monitor --seconds 2 --candump capture.log");
    ASSERT_EQ(run.status, 0) << run.err;
    // With nothing dropped, every frame heard reaches both the listing and the capture, which is
    // why their line counts must match.
    EXPECT_THAT(run.err, HasSubstr("dropped: capture queue 0, RxQueue 0, ErrorQueue 0"));
    const std::vector<std::string> shown = Lines(run.out);
    const std::vector<std::string> logged = Lines(ReadFile("capture.log"));
    ASSERT_GE(logged.size(), 5u) << "the second master talks";
    ASSERT_EQ(shown.size(), logged.size());
    std::vector<CanFrame> frames;
    for (std::size_t i = 0; i < logged.size(); ++i) {
        frames.push_back(FrameOfCandumpLine(logged[i]));
        // Each listed line must be exactly what FrameMonitorLine makes from the frame parsed out
        // of the same capture line, as a received frame.
        EXPECT_EQ(shown[i], FrameMonitorLine(frames.back(), FrameDirection::Received));
    }

    // log2long from can-utils must be on the PATH. A zero pclose status means it read the whole
    // file without failing.
    FILE* pipe = popen("log2long < capture.log", "r");
    ASSERT_NE(pipe, nullptr);
    std::string longForm;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) longForm.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0);
    const std::vector<std::string> readBack = Lines(longForm);
    ASSERT_EQ(readBack.size(), frames.size());
    // Captured groups: the 8-digit ID, the length digit, each data byte followed by a space, and
    // any trailing text such as "remote request".
    static const std::regex longLine(R"(^\(\d+\.\d+\)\s+can0\s+([0-9A-F]{8})\s+\[(\d)\]\s+((?:[0-9A-F]{2} )*)(.*)$)");
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(readBack[i], match, longLine)) << readBack[i];
        const std::uint32_t id = frames[i].Id;  // a copy: the record is packed
        const int dlc = frames[i].Dlc;
        EXPECT_EQ(std::stoul(match[1].str(), nullptr, 16), id);
        EXPECT_EQ(std::stoi(match[2].str()), dlc);
        std::string bytes;
        for (int b = 0; b < frames[i].Dlc; ++b) {
            char hex[4];
            // "%02X " writes three characters plus the terminator, which fits in hex[4].
            std::snprintf(hex, sizeof hex, "%02X ", frames[i].Data[b]);
            bytes += hex;
        }
        EXPECT_EQ(match[3].str(), bytes) << readBack[i];
        if (frames[i].FrameFormat & UCAN_FORMAT_REMOTE) {
            EXPECT_THAT(match[4].str(), HasSubstr("remote request"));
        }
    }
}

TEST_F(CliOnBench, MonitorMasksSelectTheListedFramesButTheCaptureKeepsAll) {
    OnBus([](bench::VirtualBus& bus) { bus.Master().Enable(true, bench::BenchTime{0}); });
    // --dest 3F selects only the listed frames: each listed line starts "-> L 3F ".
    const CliRun all = Cli(std::string(kAdvanced) + " monitor --seconds 1 --dest 3F --candump all.log");
    ASSERT_EQ(all.status, 0) << all.err;
    for (const std::string& line : Lines(all.out)) EXPECT_EQ(line.substr(0, 8), "-> L 3F ") << line;
    // The capture ignores the mask, so it holds more frames than the listing.
    EXPECT_GT(Lines(ReadFile("all.log")).size(), Lines(all.out).size()) << "frames between other nodes too";
    // "3G" is not hexadecimal, so the mask is an argument error, status 2.
    EXPECT_EQ(Cli(std::string(kAdvanced) + " monitor --seconds 1 --dest 3G").status, 2);
}

}  // namespace
}  // namespace tessaline

namespace tessaline {
namespace {

// Rows of "time row value unit" as the values arrive, and the ".ASC" log beside
// them: two fields a row on every line.
TEST_F(CliOnBench, WatchPrintsValuesAsTheyArriveAndWritesTheLog) {
    // Rows are numbered in the order the registers are given: row 1 is register 8, which streams,
    // and row 2 is the setpoint, named by its text.
    const CliRun run = Cli("watch PUMP 8 \"Speed setpoint\" --seconds 1.5 --log watch.asc");
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, int> rows;
    for (const std::string& line : Lines(run.out)) {
        std::istringstream words(line);
        std::string time, row, value, unit;
        words >> time >> row >> value >> unit;
        EXPECT_EQ(time.size(), 12u) << line;  // hh:mm:ss.zzz
        EXPECT_EQ(unit, "rpm") << line;
        ++rows[row];
        if (row == "2") {
            EXPECT_EQ(value, "1500") << "the setpoint holds still";
        }
    }
    EXPECT_GE(rows["1"], 5) << "the motor speed streams:\n" << run.out;
    EXPECT_GE(rows["2"], 1) << run.out;
    const auto log = Lines(ReadFile("watch.asc"));
    ASSERT_FALSE(log.empty());
    // Each of the two rows writes two fields ending in ';' on every log line, so every line holds
    // 4 separators.
    for (const std::string& line : log) EXPECT_EQ(std::count(line.begin(), line.end(), ';'), 4) << line;

    // With --poll the values are asked for again and again instead of streamed, so even 1 s should
    // give at least 3 lines.
    const CliRun polled = Cli("watch 5 8 --poll --seconds 1");
    ASSERT_EQ(polled.status, 0) << polled.err;
    EXPECT_GE(Lines(polled.out).size(), 3u) << "values asked for again and again:\n" << polled.out;
}

}  // namespace
}  // namespace tessaline
