// tessaline-cli at its edges, as a script or a test station meets them: output
// that cannot be written, special files, devices that fail, values that were cut,
// signals, and a watch read through a pipe.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CliOnBench.h"
#include "ControlCommands.h"
#include "VirtualBus.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
// The fixture and its helpers.
using namespace tessaline::testing;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Every failure to write is status 1 with one message naming what was not written,
// and nothing at all is made where the user named a folder or a FIFO.
TEST_F(CliOnBench, AnOutputThatCannotBeWrittenEndsWithStatusOneAndOneMessage) {
    fs::create_directory("folder");
    ASSERT_EQ(::mkfifo("unread.fifo", 0600), 0);
    struct Case {
        std::string args;
        const char* message;
    };
    const Case cases[] = {
        {"scan >/dev/full", "cannot write standard output: No space left on device"},
        {"get 5 9 >/dev/full", "cannot write standard output: No space left on device"},
        {"dump --devices 5 >/dev/full", "cannot write standard output: No space left on device"},
        {"watch 5 8 --seconds 2 >/dev/full", "cannot write standard output: No space left on device"},
        {"watch 5 8 --seconds 1 --log /dev/full", "Cannot write /dev/full: No space left on device"},
        {"dump --devices 5 --out /dev/full", "Cannot write /dev/full: No space left on device"},
        {"dump --devices 5 --out folder", "folder: Is a directory"},
        {"dump --devices 5 --out unread.fifo", "unread.fifo: no program is reading the FIFO"},
        {std::string(kAdvanced) + " monitor --seconds 1 --candump unread.fifo", "no program is reading the FIFO"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, 1) << c.args << "\n" << run.err;
        EXPECT_EQ(Occurrences(run.err, c.message), 1u) << c.args << "\n" << run.err;
    }
    EXPECT_TRUE(fs::is_directory("folder"));
    EXPECT_TRUE(fs::is_fifo("unread.fifo"));
}

// Special files stay what they are: the bytes go through them. As root, the link
// /dev/stdout itself is what a careless writer would replace.
TEST_F(CliOnBench, SpecialFilesAreWrittenThroughAndStayWhatTheyAre) {
    const CliRun toStdout = Cli("dump --devices 5 --out /dev/stdout");
    ASSERT_EQ(toStdout.status, 0) << toStdout.err;
    EXPECT_THAT(toStdout.out, ::testing::StartsWith("Device: PUMP"));
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
    const CliRun dash = Cli("dump --devices 5 --out -");
    EXPECT_EQ(dash.status, 0) << dash.err;
    EXPECT_THAT(dash.out, ::testing::StartsWith("Device: PUMP"));
    EXPECT_FALSE(fs::exists("-"));
    const CliRun block = Cli(std::string(kService) + " get-datafile PUMP -");
    EXPECT_EQ(block.status, 0) << block.err;
    const auto pumpFile = OnBus([](bench::VirtualBus& bus) { return bus.DeviceAt(5)->DataFile(); });
    EXPECT_EQ(block.out, std::string(pumpFile.begin(), pumpFile.end())) << "the block alone";

    // A FIFO with a program reading it, here a thread of the test.
    ASSERT_EQ(::mkfifo("read.fifo", 0600), 0);
    std::string fromFifo;
    std::thread reader([&] { fromFifo = ReadFile("read.fifo"); });
    const CliRun throughFifo = Cli("dump --devices 5 --out read.fifo");
    reader.join();
    EXPECT_EQ(throughFifo.status, 0) << throughFifo.err;
    EXPECT_THAT(fromFifo, ::testing::StartsWith("Device: PUMP"));
    EXPECT_TRUE(fs::is_fifo("read.fifo"));

    // A device node of its own where this user may make one; otherwise the system's
    // through a link, which a faulty tool could not replace without failing.
    if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) != 0) fs::create_symlink("/dev/null", "null");
    for (const std::string& args : {std::string("dump --devices 5 --out null"), std::string("watch 5 8 --seconds 1 --log null"),
                                    std::string(kService) + " get-datafile 5 null"}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
        EXPECT_TRUE(fs::is_character_file("null")) << args;
    }
}

// A device that fails is a failure of the command, named with its status; a
// device that works is not held up by a missing error list or by another device.
TEST_F(CliOnBench, ADeviceThatFailsIsNamedWithTheStatusOfItsFailure) {
    struct Case {
        std::string fault;  // a bench command switched on for the case, or none
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"fault 5 badcrc", "get PUMP 9", 6, "device 5 PUMP: the menu list failed its check word"},
        {"fault 5 nomenu", "get PUMP 9", 5, "device 5 PUMP: No menu list"},
        {"fault 5 noerrors", "get PUMP 9", 0, "note: device 5 PUMP: No error list"},
        {"fault 5 noerrors", "errors", 5, "device 5 PUMP: No error list"},
        {"fault 5 ignorewrites", "set PUMP 9 1200", 7, "the device kept 1500 rpm"},
        {"", "watch HEATER 11 --seconds 1", 8, "not shown at this access level"},
        {"", "watch VALVE 17 --seconds 1", 8, "not shown at this access level"},
    };
    const auto onBench = [&](const std::string& command) {
        OnBus([&](bench::VirtualBus& bus) { EXPECT_EQ(bench::RunCommand(bus, command, {}).output, "ok\n"); });
    };
    for (const Case& c : cases) {
        if (!c.fault.empty()) onBench(c.fault + " on");
        const CliRun run = Cli(c.args);
        if (!c.fault.empty()) onBench(c.fault + " off");
        EXPECT_EQ(run.status, c.status) << c.fault << ": " << c.args << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args;
        if (c.status == 0) {
            EXPECT_EQ(run.out, "1500 rpm\n") << c.args;
        }
    }
    EXPECT_EQ(OnBus([](bench::VirtualBus& bus) { return *bus.DeviceAt(5)->Value(9, bench::BenchTime{0}); }),
              bench::RegisterValue(std::int64_t{1500}));

    // The others are written; the status and the message tell which one failed.
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(5)->Faults().badMenuCrc = true; });
    const CliRun dump = Cli("dump --devices PUMP,HEATER");
    EXPECT_EQ(dump.status, 6) << dump.err;
    EXPECT_THAT(dump.err, HasSubstr("device 5 PUMP: the menu list failed its check word"));
    EXPECT_THAT(dump.out, HasSubstr("HEATER  ;$C;$8;"));
    EXPECT_THAT(dump.out, ::testing::Not(HasSubstr("PUMP    ;")));
}

// What set prints is what the device holds after the write, read back.
TEST_F(CliOnBench, SetShowsTheValueTheDeviceHoldsAndMarksOneThatWasCut) {
    struct Case {
        const char* typed;
        const char* shown;
        bool limited;
    };
    const Case cases[] = {
        {"20240301", "20240301", false},
        {"TOOLONGDATE", "TOOLONGD", true},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "???", true},  // three characters beyond Latin-1
        {"\xC2\xB5m-\xC3\xA9t\xC3\xA9", "\xC2\xB5m-\xC3\xA9t\xC3\xA9", false},  // Latin-1 letters are kept
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(std::string(kService) + " --json set VALVE 14 '" + c.typed + "'");
        EXPECT_EQ(run.status, 0) << c.typed << "\n" << run.err;
        EXPECT_THAT(run.out, HasSubstr(std::string(R"("value":")") + c.shown + '"')) << c.typed;
        EXPECT_EQ(run.out.find(R"("limited":true)") != std::string::npos, c.limited) << run.out;
        EXPECT_EQ(run.err.find("note: the register holds") != std::string::npos, c.limited) << run.err;
    }
    const CliRun plain = Cli("set PUMP 9 5000");
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "3000 rpm\n");
    EXPECT_THAT(plain.err, HasSubstr("the register holds 3000 rpm, not 5000"));
}

// A device's name and a text value with control characters in them can neither
// drive the terminal nor break the form of one record per line.
TEST_F(CliOnBench, DeviceTextsReachTheTerminalEscaped) {
    ASSERT_EQ(Cli(std::string(kAdvanced) + " set-name VALVE \"$(printf '\\033[2J\\033]0;')\"").status, 0);
    EXPECT_THAT(Lines(Cli("scan").out), ::testing::Contains("20 \\x1b[2J\\x1b]0;"));
    EXPECT_THAT(Cli("--json scan").out, HasSubstr(R"({"id":20,"name":"\u001b[2J\u001b]0;"})"));
    const CliRun set = Cli(std::string(kService) + " set 20 14 \"$(printf 'A\\nB')\"");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out, "A\\x0aB\n");
    const CliRun watched = Cli(std::string(kService) + " watch 20 14 --seconds 1");
    ASSERT_FALSE(watched.out.empty()) << watched.err;
    for (const std::string& line : Lines(watched.out)) EXPECT_THAT(line, ::testing::EndsWith(" 1 A\\x0aB")) << line;
}

// What users of other CAN tools expect of a command line.
TEST_F(CliOnBench, ArgumentsAreTakenAsOtherCanToolsTakeThem) {
    ASSERT_NO_THROW(fs::create_symlink(session.PortPath(), "ptylink"));
    struct Case {
        std::string args;
        int status;
        const char* out;  // start of standard output
        const char* err;  // part of standard error
    };
    const Case cases[] = {
        {"--version", 0, "tessaline-cli ", ""},
        {"scan", 0, "5 PUMP\n", ""},  // on the relative port below
        {"frob", 2, "", "unknown command: frob (commands: scan, dump, get, set,"},
        {"watch 5 8 --seconds -1", 2, "", "--seconds: a number of seconds above 0, not -1"},
        {"get --help", 0, "one register's value text and unit", ""},
        {"get pump 'SPEED SETPOINT'", 0, "1500 rpm\n", ""},
        {"get 5 setspeed", 0, "1500 rpm\n", ""},
        {std::string(kAdvanced) + " set-id VALVE 5", 2, "", "device 5 PUMP answers on ID 5 already"},
        {std::string(kService) + " set-datafile 5 .", 2, "", "cannot read"},
    };
    for (const Case& c : cases) {
        const CliRun run = Cli(c.args, c.args == "scan" ? "ptylink" : "");
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_THAT(run.out, ::testing::StartsWith(c.out)) << c.args;
        EXPECT_THAT(run.err, HasSubstr(c.err)) << c.args;
    }
    EXPECT_THAT(Cli("get --help").out, HasSubstr("--settings-dir")) << "the options every command takes";

    const CliRun setId = Cli(std::string(kAdvanced) + " --json set-id VALVE 21");
    EXPECT_EQ(setId.status, 0) << setId.err;
    EXPECT_EQ(setId.out, R"({"device":"VALVE","event":"ID changed to:21","id":20,"newId":21})" "\n");
    const CliRun dumpRecords = Cli("--json dump --devices PUMP");
    EXPECT_EQ(dumpRecords.status, 0) << dumpRecords.err;
    EXPECT_THAT(Lines(dumpRecords.out),
                ::testing::Contains(R"({"device":"PUMP","id":5,"name":"Speed setpoint","register":9,"unit":"rpm",)"
                                    R"("value":"1500"})"));
    EXPECT_EQ(Lines(dumpRecords.out).size(), 10u) << "one record per register, no group header";
}

// A run that a signal stops still runs the disconnect sequence: no device keeps
// sending error reports or values to the workbench, as the bench's list shows.
TEST_F(CliOnBench, ASignalDuringADumpLeavesEveryDeviceWithItsReportsOff) {
    const auto reportsOn = [&] {
        return OnBus([](bench::VirtualBus& bus) {
            std::size_t on = 0;
            for (std::size_t i = 0; i < bus.DeviceCount(); ++i) on += bus.DeviceByIndex(i).ErrorReportListeners().empty() ? 0 : 1;
            return on;
        });
    };
    // The reading of every register takes well under a second; a device that leaves its
    // reads unanswered keeps the dump asking it for about a second after the loads.
    OnBus([](bench::VirtualBus& bus) { EXPECT_EQ(bench::RunCommand(bus, "fault 5 novalues on", {}).output, "ok\n"); });
    const std::string program = testing::CliProgram();
    const std::string folder = fs::current_path().string();
    const char* argv[] = {program.c_str(), "--settings-dir", folder.c_str(), "--connection", "2", "--port",
                          session.PortPath().c_str(), "dump", nullptr};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &files, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&files);
    ASSERT_EQ(spawned, 0);
    // A device's reports go on once its error list is loaded, so the dump is still
    // running then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (reportsOn() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(reportsOn(), 0u) << ReadFile("stderr.txt");
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal, without disconnecting";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << ReadFile("stderr.txt");
    const std::string list = OnBus([](bench::VirtualBus& bus) { return bench::RunCommand(bus, "list", {}).output; });
    EXPECT_EQ(Occurrences(list, "reports off, listened 0"), 4u) << list;
}

// Local time of day in milliseconds, as the watch lines give their arrival.
long long MillisecondOfDay(std::chrono::system_clock::time_point t) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
    return ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 + ms;
}

long long MillisecondOfDay(const std::string& stamp) {  // "hh:mm:ss.zzz"
    return ((std::stoll(stamp.substr(0, 2)) * 60 + std::stoll(stamp.substr(3, 2))) * 60 + std::stoll(stamp.substr(6, 2))) *
               1000 +
           std::stoll(stamp.substr(9, 3));
}

// One device, quick to load, whose register streams every 50 ms while listened to.
class CliOnFastBench : public CliOnBench {
protected:
    std::string BenchFile() const override { return file_; }
    void SetUp() override {
        std::ofstream(file_) << R"({"devices": [{"address": 3, "name": "FAST", "listenPeriodMs": 50,
            "menu": [{"register": 8, "type": "u16", "rights": "ArUrSr", "min": 0, "max": 1000, "value": 0,
                      "format": "%d", "name": "Counter",
                      "generator": {"kind": "ramp", "periodMs": 3000, "low": 0, "high": 1000}}],
            "errors": [{"mask": "0x0001", "name": "One", "text": "first"}]}]})";
        CliOnBench::SetUp();
    }
    void TearDown() override { fs::remove(file_); }

    const std::string file_ =
        (fs::temp_directory_path() / ("tessaline-fast-bench-" + std::to_string(::getpid()) + ".json")).string();
};

// Read through a pipe, each value is a line that arrives as the value does, and the
// log holds the same values.
TEST_F(CliOnFastBench, WatchPrintsEveryValueAsItArrivesThroughAPipe) {
    const std::string command = "timeout 60 " + CliCommand() + " watch FAST 8 --seconds 3 --log watch.asc 2>stderr.txt";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    struct Received {
        std::string line;
        long long at;  // millisecond of the day the test read it
    };
    std::vector<Received> received;
    std::string partial;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fileno(pipe), buffer, sizeof buffer)) > 0;) {
        const long long at = MillisecondOfDay(std::chrono::system_clock::now());
        partial.append(buffer, static_cast<std::size_t>(n));
        for (auto end = partial.find('\n'); end != std::string::npos; end = partial.find('\n')) {
            received.push_back({partial.substr(0, end), at});
            partial.erase(0, end + 1);
        }
    }
    ASSERT_EQ(pclose(pipe), 0) << ReadFile("stderr.txt");

    ASSERT_GE(received.size(), 30u) << "3 s of a value every 50 ms";
    const std::vector<std::string> log = Lines(ReadFile("watch.asc"));
    // The last value waits in the log for the next one, as in "Log to file".
    ASSERT_EQ(log.size(), received.size() - 1);
    long long previous = -1;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const std::string& line = received[i].line;  // "hh:mm:ss.zzz 1 value"
        ASSERT_EQ(line.substr(12, 3), " 1 ") << line;
        const long long stamp = MillisecondOfDay(line.substr(0, 12));
        EXPECT_GT(stamp, previous) << "arrival stamps rise: " << line;
        previous = stamp;
        // Flushed as it comes: read within a second even on a busy machine, not in a
        // burst at the end of the run.
        EXPECT_LT(received[i].at - stamp, 1000) << line;
        if (i < log.size()) {
            EXPECT_EQ(log[i], line.substr(0, 12) + ';' + line.substr(15) + ";\r") << i;
        }
    }
    EXPECT_GE(received.back().at - received.front().at, 2500) << "lines came over the whole run";
}

}  // namespace
}  // namespace tessaline
