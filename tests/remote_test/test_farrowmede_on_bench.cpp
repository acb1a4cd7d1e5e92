// The remote-control library's engine against the virtual bench through the real
// drivers: every result code it gives, reached by doing what gives it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "BenchCatalogue.h"
#include "BenchSession.h"
#include "ComPort.h"
#include "Farrowmede.h"
#include "RegisterValue.h"
#include "VirtualBus.h"
#include "app/buslink/DriverLibrary.h"
#include "ManualClock.h"
#include "farrowmede.h"

namespace farrowmede {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using tessaline::bench::RegisterValue;
using tessaline::bench::VirtualBus;

// Time-out for the reads that must succeed; the reads meant to fail pass 100 ms instead, so a
// timing-out case costs little time.
constexpr auto kAnswerTime = 2000ms;
// Passed as the room in every listing call that should succeed; the too-short cases pass 3, 5 or
// 13, just under the length of the name.
constexpr std::size_t kRoom = 79;  // characters a name may have

// Binary and truncating, so each "\r\n" reaches the file byte for byte and nothing of a longer
// earlier file is left behind; the catalogue test rewrites the same file several times in a row.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// Each test gets a running bench loaded from default.json and a FARROWMEDE.CSV written from that
// bench's own description, so the catalogue the engine reads names the devices and registers the
// bus holds.
class FarrowmedeOnBench : public ::testing::Test {
protected:
    // A fatal assertion here stops the test before its body runs; the optional error carries the
    // message that is printed.
    void SetUp() override {
        const auto error = session.Start(std::string(BENCH_DIR) + "/default.json");
        ASSERT_FALSE(error) << *error;
        const auto written = tessaline::bench::WriteBenchCatalogue(session.Description(), "FARROWMEDE.CSV");
        ASSERT_FALSE(written) << *written;
    }

    // Type 1 is the serial adapter, here on COM port 1. A failed ASSERT returns only from this
    // helper, so the calling test's later checks still run and report their own failures.
    void ConnectSerial() { ASSERT_EQ(engine.Connect(1, 1), FM_OK); }

    // Reads the stored value on the bus directly, past the engine, so a test can tell whether a
    // write reached the device; HEATER's gain shown as 1.250 is the raw 1250 here.
    RegisterValue BenchValue(std::uint8_t device, std::uint8_t reg) {
        return session.OnBus([&](VirtualBus& bus) { return *bus.DeviceAt(device)->Value(reg, {}); });
    }

    // The addresses the device sends this register to on its own; a running log shows as one
    // entry, a stopped one as none.
    std::vector<std::uint8_t> Listeners(std::uint8_t device, std::uint8_t reg) {
        return session.OnBus([&](VirtualBus& bus) { return bus.DeviceAt(device)->Listeners(reg); });
    }

    // Reads with kAnswerTime and no retries and checks the code against expected, FM_OK by
    // default; being an EXPECT, a mismatch is recorded with the names and the test goes on. The
    // text is returned whatever the code, and callers that only test an error code drop it.
    std::string Text(std::string_view device, std::string_view reg, int expected = FM_OK) {
        std::string text;
        EXPECT_EQ(engine.ReadText(device, reg, text, kAnswerTime, 0), expected) << device << " " << reg;
        return text;
    }

    // Members are destroyed in reverse order of declaration, so engine, declared after, is gone
    // before the session ends.
    tessaline::testing::BenchSession session;  // outlives the connection
    // Uses the engine's default clock; tests that must control time build their own engine with a
    // clock.
    Farrowmede engine{tessaline::ProgramDirectory()};
};

TEST_F(FarrowmedeOnBench, AMissingOrWrongCatalogueRefusesTheConnection) {
    // Removes the file SetUp wrote, so the first connect finds no catalogue at all.
    std::filesystem::remove("FARROWMEDE.CSV");
    EXPECT_EQ(engine.Connect(1, 1), FM_CSV_NOT_FOUND);
    // A directory under the catalogue's name exists but cannot be read as a file; it counts as not
    // found, not as wrong.
    std::filesystem::create_directory("FARROWMEDE.CSV");
    EXPECT_EQ(engine.Connect(1, 1), FM_CSV_NOT_FOUND) << "a list that cannot be read";
    std::filesystem::remove("FARROWMEDE.CSV");

    // A device line and the column heading, each ending in \r\n; the last two wrong cases each
    // spoil one field of the good row written at the end: the ID $5 becomes $5Z, or the menu $0 is
    // left empty.
    const std::string header =
        "Device: PUMP        Date: 12.12.2026\r\n"
        "Name;ID;Reg ID;Menu;Type;User rights;Nonvolatile;Min value;Max value;Short name;Print format;Name;Value\r\n";
    const struct {
        const char* what;
        std::string text;
    } wrong[] = {
        {"not a CSV export", "[init]\nport=/dev/ttyS0\n"},
        {"an ID that is no number", header + "PUMP    ;$5Z;$8;$0;u16;AUS;;0;10;S;%d;Speed;1\r\n"},
        {"an empty menu field", header + "PUMP    ;$5;$8;;u16;AUS;;0;10;S;%d;Speed;1\r\n"},
    };
    for (const auto& file : wrong) {
        WriteFile("FARROWMEDE.CSV", file.text);
        EXPECT_EQ(engine.Connect(1, 1), FM_CSV_WRONG) << file.what;
    }
    std::string name;
    EXPECT_EQ(engine.FirstDevice(kRoom, name), FM_NOT_CONNECTED) << "a refused connection leaves none";

    // The same header with every field well formed connects, so each refusal above came from its
    // spoiled field.
    WriteFile("FARROWMEDE.CSV", header + "PUMP    ;$5;$8;$0;u16;AUS;;0;10;S;%d;Speed;1\r\n");
    EXPECT_EQ(engine.Connect(1, 1), FM_OK);
}

TEST_F(FarrowmedeOnBench, ListsTheCatalogueOnlyWhileConnected) {
    std::string name;
    // Before any connect, listing and disconnecting are all refused with FM_NOT_CONNECTED.
    EXPECT_EQ(engine.FirstDevice(kRoom, name), FM_NOT_CONNECTED);
    EXPECT_EQ(engine.FirstRegister("PUMP", kRoom, name), FM_NOT_CONNECTED);
    EXPECT_EQ(engine.Disconnect(), FM_NOT_CONNECTED);
    ConnectSerial();
    // A second connect is refused whatever its type and port; the listing below still runs on the
    // first connection.
    EXPECT_EQ(engine.Connect(1, 1), FM_ALREADY_CONNECTED);
    EXPECT_EQ(engine.Connect(0, 0), FM_ALREADY_CONNECTED);

    std::vector<std::string> devices;
    // Walks the devices as a caller must: FirstDevice once, then NextDevice while the code is
    // FM_OK; names come in catalogue order and the loop ends on FM_END_OF_LIST.
    for (int code = engine.FirstDevice(kRoom, name); code == FM_OK; code = engine.NextDevice(kRoom, name)) {
        devices.push_back(name);
    }
    EXPECT_THAT(devices, ElementsAre("PUMP", "HEATER", "VALVE", "LOADTEST"));
    // Past the end, NextDevice keeps answering FM_END_OF_LIST rather than starting over.
    EXPECT_EQ(engine.NextDevice(kRoom, name), FM_END_OF_LIST);

    std::vector<std::string> registers;
    for (int code = engine.FirstRegister("PUMP", kRoom, name); code == FM_OK;
         code = engine.NextRegister(kRoom, name)) {
        registers.push_back(name);
    }
    EXPECT_THAT(registers, ElementsAre("Motor speed", "Speed setpoint", "Operating mode", "Motor current",
                                       "Motor temperature", "Running hours", "Status word", "Maximum speed",
                                       "Ramp time", "Serial number"))
        << "group headers are no registers";
    // Names in the catalogue are padded with spaces, as in the hand-written "PUMP    " rows; both
    // the trimmed and the padded spelling find the device.
    EXPECT_EQ(engine.FirstRegister("PUMP    ", kRoom, name), FM_OK) << "the saved, padded name finds it too";
    EXPECT_EQ(engine.FirstRegister("NOPUMP", kRoom, name), FM_NO_SUCH_DEVICE);
    // The failed FirstRegister left no listing to go on with, unlike a too-short buffer in the
    // next test, which leaves PUMP's listing where it was.
    EXPECT_EQ(engine.NextRegister(kRoom, name), FM_END_OF_LIST);

    // Disconnecting ends listing access too, and a second disconnect finds nothing to close.
    EXPECT_EQ(engine.Disconnect(), FM_OK);
    EXPECT_EQ(engine.FirstDevice(kRoom, name), FM_NOT_CONNECTED);
    EXPECT_EQ(engine.Disconnect(), FM_NOT_CONNECTED);
}

TEST_F(FarrowmedeOnBench, ANameThatDoesNotFitMovesNoListing) {
    ConnectSerial();
    std::string name = "untouched";
    ASSERT_EQ(engine.FirstDevice(kRoom, name), FM_OK);
    // The room counts characters with no terminator: 5 refuses the 6 of HEATER and 6 takes it. A
    // refusal leaves name unchanged and the listing where it was.
    EXPECT_EQ(engine.NextDevice(5, name), FM_BUFFER_TOO_SHORT) << "HEATER has 6 characters";
    EXPECT_EQ(name, "PUMP") << "nothing written";
    EXPECT_EQ(engine.NextDevice(6, name), FM_OK);
    EXPECT_EQ(name, "HEATER");
    // A refused FirstDevice does not restart the listing either, so NextDevice goes on after
    // HEATER to VALVE.
    EXPECT_EQ(engine.FirstDevice(3, name), FM_BUFFER_TOO_SHORT) << "PUMP has 4";
    EXPECT_EQ(engine.NextDevice(kRoom, name), FM_OK);
    EXPECT_EQ(name, "VALVE") << "a first call that wrote nothing did not start the listing again";

    ASSERT_EQ(engine.FirstRegister("PUMP", kRoom, name), FM_OK);
    // A refused FirstRegister for another device leaves PUMP's register listing in place.
    EXPECT_EQ(engine.FirstRegister("HEATER", 3, name), FM_BUFFER_TOO_SHORT);
    EXPECT_EQ(engine.NextRegister(kRoom, name), FM_OK);
    EXPECT_EQ(name, "Speed setpoint") << "still PUMP's listing";
    EXPECT_EQ(engine.NextRegister(13, name), FM_BUFFER_TOO_SHORT) << "Operating mode has 14";
    EXPECT_EQ(engine.NextRegister(14, name), FM_OK);
    EXPECT_EQ(name, "Operating mode");
}

TEST_F(FarrowmedeOnBench, ConnectsThroughEitherAdapterOrSaysItCannot) {
    // Only types 0 and 1 connect in these tests; type 2 and COM port 0 are both refused as
    // FM_CANNOT_CONNECT.
    EXPECT_EQ(engine.Connect(2, 1), FM_CANNOT_CONNECT) << "no such connection type";
    EXPECT_EQ(engine.Connect(1, 0), FM_CANNOT_CONNECT) << "no COM port 0";
    ASSERT_EQ(engine.Connect(0, 0), FM_OK) << "the USB driver on the bench's line";
    EXPECT_EQ(Text("HEATER", "Controller gain"), "1.000");
    EXPECT_EQ(engine.Disconnect(), FM_OK);
    // Port 4 still reaches the bench: the serial driver takes its port from CORVANE.INI, and
    // PrepareCorvanePort, tested at the end of this file, leaves a file that exists as it is.
    ASSERT_EQ(engine.Connect(1, 4), FM_OK) << "the serial driver on the port CORVANE.INI names";
    EXPECT_EQ(Text("PUMP", "Operating mode"), "Auto");
}

TEST_F(FarrowmedeOnBench, ReadsWaitForTheAnswerAndTimeOutOnASilentDevice) {
    std::string text;
    EXPECT_EQ(engine.ReadText("PUMP", "Speed setpoint", text, kAnswerTime, 0), FM_NOT_CONNECTED);
    ConnectSerial();
    // Each register shows in its own print format: an integer, three decimals, and a date kept as
    // plain digits.
    EXPECT_EQ(Text("PUMP", "Speed setpoint"), "1500");
    EXPECT_EQ(Text("HEATER", "Controller gain"), "1.000");
    EXPECT_EQ(Text("VALVE", "Calibration date"), "20240115");
    double number = 0;
    // ReadNumber gives the value as shown, scaled from the raw register value; an enumerated
    // register gives the number behind its name, so Auto reads as 2.
    EXPECT_EQ(engine.ReadNumber("HEATER", "Controller gain", number, kAnswerTime, 0), FM_OK);
    EXPECT_EQ(number, 1.0) << "the shown number, not the raw 1000";
    EXPECT_EQ(engine.ReadNumber("PUMP", "Operating mode", number, kAnswerTime, 0), FM_OK);
    EXPECT_EQ(number, 2.0);
    EXPECT_EQ(engine.ReadNumber("VALVE", "Plant tag", number, kAnswerTime, 0), FM_NOT_ALLOWED_VALUE)
        << "LINE-A is no number";

    // Text is called here only for its code check: an unknown device, an unknown register, and the
    // name of a group header, which is no register.
    Text("PUMPE", "Speed setpoint", FM_NO_SUCH_DEVICE);
    Text("PUMP", "Speed", FM_NO_SUCH_REGISTER);
    Text("PUMP", "Motor", FM_NO_SUCH_REGISTER);  // a group header

    // Faults are set by bus address: 5 is PUMP and 12 HEATER, as the BenchValue checks below show.
    // With 100 ms and 2 retries the silent PUMP costs three requests before FM_TIMEOUT.
    session.OnBus([](VirtualBus& bus) { bus.DeviceAt(5)->Faults().silent = true; });
    EXPECT_EQ(engine.ReadText("PUMP", "Speed setpoint", text, 100ms, 2), FM_TIMEOUT);
    session.OnBus([](VirtualBus& bus) { bus.DeviceAt(12)->Faults().noValues = true; });
    EXPECT_EQ(engine.ReadNumber("HEATER", "Controller gain", number, 100ms, 0), FM_TIMEOUT);
    // Faults are kept per device, so VALVE still answers with both others failing.
    EXPECT_EQ(Text("VALVE", "Calibration date"), "20240115") << "other devices still answer";
}

// Time moves only as the engine looks at it, each look a step later, so a wait
// that ends on the clock ends after a count of looks, however slow the machine.
class TickingClock final : public tessaline::Clock {
public:
    // Keeps the step in nanoseconds, the unit the elapsed count is held in.
    explicit TickingClock(std::chrono::milliseconds step) : step_(std::chrono::nanoseconds(step).count()) {}
    // fetch_add returns the count before the add, so step_ is added again: with a 10 ms step the
    // first call returns 10 ms and the tenth 100 ms, ending a 100 ms wait after ten looks.
    TimePoint Now() const override { return TimePoint(std::chrono::nanoseconds(elapsed_.fetch_add(step_) + step_)); }
    // Sleeping only moves the count on by the full duration, without waiting.
    void SleepFor(std::chrono::milliseconds duration) override {
        elapsed_.fetch_add(std::chrono::nanoseconds(duration).count());
    }
    // Reads without stepping, so the test measures a wait without adding to it.
    std::chrono::nanoseconds Elapsed() const { return std::chrono::nanoseconds(elapsed_.load()); }

private:
    const std::int64_t step_;
    // Atomic and mutable because the const Now must move the count, and concurrent callers each
    // get a distinct time.
    mutable std::atomic<std::int64_t> elapsed_{0};
};

TEST_F(FarrowmedeOnBench, EachRequestWaitsItsTimeOutOnTheClockItIsGiven) {
    TickingClock clock(10ms);
    Farrowmede timed(tessaline::ProgramDirectory(), clock);
    ASSERT_EQ(timed.Connect(1, 1), FM_OK);
    session.OnBus([](VirtualBus& bus) { bus.DeviceAt(5)->Faults().silent = true; });
    std::string text;
    const auto start = clock.Elapsed();
    // Silent PUMP with 100 ms and 2 retries: each of the three requests must wait out its whole
    // time-out on this clock.
    EXPECT_EQ(timed.ReadText("PUMP", "Speed setpoint", text, 100ms, 2), FM_TIMEOUT);
    const auto waited = clock.Elapsed() - start;
    // Every other look also adds 10 ms, so the wait lies at or above 300 ms but below the 400 ms a
    // fourth request would reach.
    EXPECT_GE(waited, 300ms) << "three requests, a whole time-out each";
    EXPECT_LT(waited, 400ms) << "no fourth wait";
}

TEST_F(FarrowmedeOnBench, LogTimeStampsAreTheClocksTimeSinceConnecting) {
    tessaline::testing::ManualClock clock;
    // The clock reads 5 s before the engine exists; a stamp of 1234 rather than 6234 shows stamps
    // count from the connect.
    clock.Advance(5s);
    Farrowmede timed(tessaline::ProgramDirectory(), clock);
    ASSERT_EQ(timed.Connect(1, 1), FM_OK);
    clock.Advance(1234ms);
    ASSERT_EQ(timed.StartLog("HEATER", "Water temperature", 1), FM_OK);
    // The manual clock stands still while the log fills, so every entry carries 1234, whether the
    // take reports an overflow or not.
    ASSERT_TRUE(timed.WaitForLogged("HEATER", "Water temperature", 1, 10s));
    double value = 0;
    std::int32_t stamp = -1;
    const int code = timed.TakeLogNumber("HEATER", "Water temperature", value, stamp);
    EXPECT_TRUE(code == FM_OK || code == FM_LOG_OVERFLOW) << code;
    EXPECT_EQ(stamp, 1234);
}

TEST_F(FarrowmedeOnBench, WritesPassTheRightsNvLimitAndValueChecksBeforeReachingTheDevice) {
    EXPECT_EQ(engine.WriteText("PUMP", "Speed setpoint", "2000", false), FM_NOT_CONNECTED);
    ConnectSerial();
    struct Case {
        const char* device;
        const char* reg;
        const char* text;
        bool nonVolatile;
        int code;
    };
    // The checks run in a fixed order: a read-only register with the nonvolatile flag set gives
    // FM_READ_ONLY, not FM_NOT_NONVOLATILE. Enumerated names match with case, and TAG-123456 has
    // ten characters where the tag reads back as eight.
    const Case refused[] = {
        {"PUMP", "Motor speed", "1000", false, FM_READ_ONLY},
        {"PUMP", "Running hours", "1", true, FM_READ_ONLY},
        {"HEATER", "Alarm mode", "Warn", true, FM_NOT_NONVOLATILE},
        {"PUMP", "Speed setpoint", "3001", false, FM_ABOVE_UPPER_LIMIT},
        {"HEATER", "Controller gain", "0.499", false, FM_BELOW_BOTTOM_LIMIT},
        {"HEATER", "Controller gain", "2.001", false, FM_ABOVE_UPPER_LIMIT},
        {"VALVE", "Span factor", "2.5", true, FM_ABOVE_UPPER_LIMIT},
        {"PUMP", "Operating mode", "Turbo", false, FM_NOT_ALLOWED_VALUE},
        {"PUMP", "Operating mode", "auto", false, FM_NOT_ALLOWED_VALUE},
        {"PUMP", "Speed setpoint", "fast", false, FM_NOT_ALLOWED_VALUE},
        {"VALVE", "Plant tag", "TAG-123456", true, FM_NOT_ALLOWED_VALUE},
        {"PUMP", "Speed", "1", false, FM_NO_SUCH_REGISTER},
        {"PUMPE", "Speed setpoint", "1", false, FM_NO_SUCH_DEVICE},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(engine.WriteText(c.device, c.reg, c.text, c.nonVolatile), c.code) << c.reg << " = " << c.text;
    }
    // The number path runs the same checks: 1.5 and 3 name no entry of the operating-mode list,
    // and -1 is under the speed floor.
    EXPECT_EQ(engine.WriteNumber("PUMP", "Operating mode", 1.5, false), FM_NOT_ALLOWED_VALUE);
    EXPECT_EQ(engine.WriteNumber("PUMP", "Operating mode", 3, false), FM_NOT_ALLOWED_VALUE);
    EXPECT_EQ(engine.WriteNumber("PUMP", "Speed setpoint", -1, false), FM_BELOW_BOTTOM_LIMIT);
    EXPECT_EQ(engine.WriteNumber("HEATER", "Alarm mode", 1, true), FM_NOT_NONVOLATILE);
    // Device 5's registers 9 and 10 are PUMP's setpoint and mode, still at 1500 and 2 after every
    // refusal.
    EXPECT_EQ(BenchValue(5, 9), RegisterValue(std::int64_t{1500})) << "nothing refused reached the device";
    EXPECT_EQ(BenchValue(5, 10), RegisterValue(std::int64_t{2}));

    EXPECT_EQ(engine.WriteText("PUMP", "Speed setpoint", "2222", true), FM_OK);
    EXPECT_EQ(engine.WriteText("PUMP", "Operating mode", "Manual", false), FM_OK);
    EXPECT_EQ(engine.WriteNumber("HEATER", "Controller gain", 1.25, false), FM_OK);
    EXPECT_EQ(engine.WriteText("VALVE", "Plant tag", "LINE-B", true), FM_OK);
    // Each read waits for an answer that comes after the write on the same line.
    EXPECT_EQ(Text("PUMP", "Speed setpoint"), "2222");
    EXPECT_EQ(Text("PUMP", "Operating mode"), "Manual");
    EXPECT_EQ(Text("HEATER", "Controller gain"), "1.250");
    // The tag comes back padded with spaces to the register's eight characters.
    EXPECT_EQ(Text("VALVE", "Plant tag"), "LINE-B  ");
    // The raw value for 1.25 is 1250, the same thousandfold scaling ReadNumber undoes.
    EXPECT_EQ(BenchValue(12, 12), RegisterValue(std::int64_t{1250}));
}

TEST_F(FarrowmedeOnBench, LogsKeepTheNewestEntriesAndReportTheOverflow) {
    EXPECT_EQ(engine.StartLog("HEATER", "Water temperature", 10), FM_NOT_CONNECTED);
    ConnectSerial();
    // The accepted log size runs from 1 to kLargestLog; both 0 and one past the top are refused.
    EXPECT_EQ(engine.StartLog("HEATER", "Water temperature", 0), FM_LOG_TOO_BIG);
    EXPECT_EQ(engine.StartLog("HEATER", "Water temperature", Farrowmede::kLargestLog + 1), FM_LOG_TOO_BIG);
    // Stopping or taking from a register never started gives FM_NOT_LOGGED.
    EXPECT_EQ(engine.StopLog("HEATER", "Water temperature"), FM_NOT_LOGGED);
    double value = 0;
    std::int32_t stamp = -1;
    EXPECT_EQ(engine.TakeLogNumber("HEATER", "Water temperature", value, stamp), FM_NOT_LOGGED);
    EXPECT_EQ(engine.StartLog("HEATER", "Nothing", 5), FM_NO_SUCH_REGISTER);

    // The heater sends every 100 ms while it is listened to: 5 values through a log of 2.
    ASSERT_EQ(engine.StartLog("HEATER", "Water temperature", 2), FM_OK);
    ASSERT_TRUE(engine.WaitForLogged("HEATER", "Water temperature", 5, 10s));
    // While the log runs, register 8 of device 12, HEATER's water temperature, has one listener.
    EXPECT_THAT(Listeners(12, 8), ElementsAre(63));
    std::vector<int> codes;
    std::vector<std::int32_t> stamps;
    // Takes until the log is empty; the cap of three stops the loop should values keep arriving
    // faster than it drains them.
    for (int code = engine.TakeLogNumber("HEATER", "Water temperature", value, stamp); code != FM_LOG_EMPTY;
         code = engine.TakeLogNumber("HEATER", "Water temperature", value, stamp)) {
        codes.push_back(code);
        stamps.push_back(stamp);
        EXPECT_GE(value, 54.9);
        EXPECT_LE(value, 65.1);
        ASSERT_LE(codes.size(), 3u) << "new values keep coming faster than we take them";
    }
    ASSERT_GE(codes.size(), 2u);
    // Five values passed through two entries, so the first take reports the drop and the next take
    // is plain FM_OK.
    EXPECT_EQ(codes[0], FM_LOG_OVERFLOW) << "entries were dropped before the oldest one kept";
    EXPECT_EQ(codes[1], FM_OK);
    EXPECT_GE(stamps[1], stamps[0]);

    // A read of a logged register must not end the device's sending. Fewer than 8
    // values had come when the log was emptied: 20 overflow it again.
    EXPECT_FALSE(Text("HEATER", "Water temperature").empty());
    EXPECT_TRUE(engine.WaitForLogged("HEATER", "Water temperature", 20, 10s));
    EXPECT_THAT(Listeners(12, 8), ElementsAre(63));

    std::string text;
    // A room of 2 is too short for a temperature text; nothing is taken, so the next take sees the
    // overflow raised since the log was emptied.
    EXPECT_EQ(engine.TakeLogText("HEATER", "Water temperature", 2, text, stamp), FM_BUFFER_TOO_SHORT);
    EXPECT_EQ(engine.TakeLogText("HEATER", "Water temperature", 79, text, stamp), FM_LOG_OVERFLOW)
        << "the short buffer took nothing; the log has overflowed again since";
    // Logged texts keep the register's format, two decimals here.
    EXPECT_THAT(text, ::testing::MatchesRegex("[0-9]+\\.[0-9][0-9]"));

    EXPECT_EQ(engine.StopLog("HEATER", "Water temperature"), FM_OK);
    EXPECT_EQ(engine.TakeLogText("HEATER", "Water temperature", 79, text, stamp), FM_NOT_LOGGED);
    // The answer of another register comes after the device has taken the stop request.
    Text("HEATER", "Controller gain");
    EXPECT_TRUE(Listeners(12, 8).empty());

    ASSERT_EQ(engine.StartLog("VALVE", "Valve position", 100), FM_OK);
    ASSERT_TRUE(engine.WaitForLogged("VALVE", "Valve position", 2, 10s));
    // Two values in a log of 100 fit, so the take gives FM_OK rather than an overflow.
    EXPECT_EQ(engine.TakeLogText("VALVE", "Valve position", 79, text, stamp), FM_OK) << "room for all: no overflow";
    EXPECT_EQ(engine.Disconnect(), FM_OK);
    ConnectSerial();
    // The VALVE read waits for an answer, in the same way the heater read above does before its
    // listener check.
    Text("VALVE", "Zero point");
    EXPECT_TRUE(Listeners(20, 8).empty()) << "disconnecting ended every log";
}

TEST(ComPort, NumberNMapsToTtySnMinusOneUnlessCorvaneIniNamesAPort) {
    EXPECT_EQ(ComPortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(ComPortDevice(3), "/dev/ttyS2");
    // mkdtemp replaces the XXXXXX in place, so made holds the new folder's path afterwards.
    char made[] = "/tmp/farrowmede-com-port-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::filesystem::path folder = made;
    // Reads the whole file into one string, so the test compares its exact contents.
    const auto ini = [&] {
        std::ifstream file(folder / "CORVANE.INI");
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    // Port 0 is refused and no file is written.
    EXPECT_FALSE(PrepareCorvanePort(folder, 0));
    EXPECT_FALSE(std::filesystem::exists(folder / "CORVANE.INI"));
    // Port 3 writes an [init] section naming /dev/ttyS2, one below the port number.
    ASSERT_TRUE(PrepareCorvanePort(folder, 3));
    EXPECT_EQ(ini(), "[init]\nport=/dev/ttyS2\n");
    ASSERT_TRUE(PrepareCorvanePort(folder, 5));
    EXPECT_EQ(ini(), "[init]\nport=/dev/ttyS2\n") << "a file that is there is the user's choice";
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace farrowmede
