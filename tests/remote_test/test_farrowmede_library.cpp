// libfarrowmede.so through its C entry points against the virtual bench: what the
// C boundary adds to the engine (buffers, null pointers, the one connection of the
// process), with the header also compiled as C.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

#include "BenchCatalogue.h"
#include "BenchSession.h"
#include "VirtualBus.h"
#include "app/menus/CsvFile.h"
#include "farrowmede.h"

// Defined in the file compiled as C, so it is declared extern "C" to match its unmangled name.
extern "C" int FarrowmedeFirstDeviceFromC(char* buffer, int size);

namespace {

using Buffer = std::array<char, 80>;
// One less than the 80-byte buffer, so the zeroed last byte always ends the string.
constexpr int kSize = 79;

TEST(FarrowmedeLibrary, CEntryPointsOnTheBench) {
    tessaline::testing::BenchSession session;
    const auto error = session.Start(std::string(BENCH_DIR) + "/default.json");
    ASSERT_FALSE(error) << *error;

    Buffer buffer{};
    // Before any connect, even a call made from C gets FM_NOT_CONNECTED.
    EXPECT_EQ(FarrowmedeFirstDeviceFromC(buffer.data(), kSize), FM_NOT_CONNECTED);
    EXPECT_EQ(fmDisconnect(), FM_NOT_CONNECTED);
    // Connect needs the catalogue file in the working folder; it fails until the next line writes
    // it.
    EXPECT_EQ(fmConnect(1, 3), FM_CSV_NOT_FOUND);
    ASSERT_FALSE(tessaline::bench::WriteBenchCatalogue(session.Description(), "FARROWMEDE.CSV"));
    ASSERT_EQ(fmConnect(1, 3), FM_OK);
    // Only one connection per process: a second connect is refused whatever its arguments.
    EXPECT_EQ(fmConnect(0, 0), FM_ALREADY_CONNECTED);

    EXPECT_EQ(fmGetFirstDeviceName(buffer.data(), kSize), FM_OK);
    EXPECT_STREQ(buffer.data(), "PUMP");
    std::strcpy(buffer.data(), "untouched");
    // A failed call writes nothing into the buffer.
    EXPECT_EQ(fmGetNextDeviceName(buffer.data(), 5), FM_BUFFER_TOO_SHORT) << "HEATER needs 6";
    EXPECT_STREQ(buffer.data(), "untouched");
    EXPECT_EQ(fmGetNextDeviceName(nullptr, kSize), FM_BUFFER_TOO_SHORT);
    EXPECT_EQ(fmGetNextDeviceName(buffer.data(), -1), FM_BUFFER_TOO_SHORT);
    EXPECT_EQ(fmGetNextDeviceName(buffer.data(), kSize), FM_OK);
    EXPECT_STREQ(buffer.data(), "HEATER") << "the calls that wrote nothing skipped nothing";
    // The size counts characters without the terminator: "Water temperature" has 17, so 17 is
    // enough.
    EXPECT_EQ(fmGetFirstRegisterName("HEATER", buffer.data(), 17), FM_OK) << "exactly as long as the size";
    EXPECT_STREQ(buffer.data(), "Water temperature");
    EXPECT_EQ(fmGetNextRegisterName(nullptr, kSize), FM_BUFFER_TOO_SHORT);
    // "Target temperature" has 18 characters, one more than 17, so it does not fit.
    EXPECT_EQ(fmGetNextRegisterName(buffer.data(), 17), FM_BUFFER_TOO_SHORT);
    EXPECT_EQ(fmGetNextRegisterName(buffer.data(), kSize), FM_OK);
    EXPECT_STREQ(buffer.data(), "Target temperature");
    // A null device name is treated as an unknown device.
    EXPECT_EQ(fmGetFirstRegisterName(nullptr, buffer.data(), kSize), FM_NO_SUCH_DEVICE);

    EXPECT_EQ(fmGetRegAsString("PUMP", "Operating mode", buffer.data(), kSize, 2000, 0), FM_OK);
    EXPECT_STREQ(buffer.data(), "Auto");
    // "Auto" has 4 characters, which do not fit in a size of 3.
    EXPECT_EQ(fmGetRegAsString("PUMP", "Operating mode", buffer.data(), 3, 2000, 0), FM_BUFFER_TOO_SHORT);
    EXPECT_EQ(fmGetRegAsString("PUMP", nullptr, buffer.data(), kSize, 2000, 0), FM_NO_SUCH_REGISTER);
    double value = 0;
    // A null output pointer is reported as a buffer too short.
    EXPECT_EQ(fmGetRegAsDouble("PUMP", "Operating mode", nullptr, 2000, 0), FM_BUFFER_TOO_SHORT);

    // A text outside the register's allowed values is refused, and so is a null text.
    EXPECT_EQ(fmSetRegFromString("PUMP", "Operating mode", "Turbo"), FM_NOT_ALLOWED_VALUE);
    EXPECT_EQ(fmSetRegFromString("PUMP", "Operating mode", nullptr), FM_NOT_ALLOWED_VALUE);
    EXPECT_EQ(fmSetRegNVFromDouble("PUMP", "Speed setpoint", 2500), FM_OK);
    EXPECT_EQ(fmGetRegAsDouble("PUMP", "Speed setpoint", &value, 2000, 0), FM_OK);
    EXPECT_EQ(value, 2500);

    int stamp = -1;
    EXPECT_EQ(fmGetRegFromLogAsDouble("PUMP", "Speed setpoint", &value, &stamp), FM_NOT_LOGGED);
    // A negative log size is refused as too big.
    EXPECT_EQ(fmLogRegStart("PUMP", "Speed setpoint", -1), FM_LOG_TOO_BIG);
    EXPECT_EQ(fmLogRegStart("PUMP", "Speed setpoint", 4), FM_OK);
    // A null stamp pointer is also reported as a buffer too short.
    EXPECT_EQ(fmGetRegFromLogAsString("PUMP", "Speed setpoint", buffer.data(), kSize, nullptr), FM_BUFFER_TOO_SHORT);
    // The first value comes at once on the start of listening; a read after it waits
    // for an answer that comes after it.
    EXPECT_EQ(fmGetRegAsDouble("PUMP", "Speed setpoint", &value, 2000, 0), FM_OK);
    EXPECT_EQ(fmGetRegFromLogAsString("PUMP", "Speed setpoint", buffer.data(), kSize, &stamp), FM_OK);
    EXPECT_STREQ(buffer.data(), "2500");
    // The stamp of the logged value is never negative.
    EXPECT_GE(stamp, 0);
    EXPECT_EQ(fmLogRegStop("PUMP", "Speed setpoint"), FM_OK);
    // A second stop finds nothing logged.
    EXPECT_EQ(fmLogRegStop("PUMP", "Speed setpoint"), FM_NOT_LOGGED);

    EXPECT_EQ(fmDisconnect(), FM_OK);
    // After disconnecting, every read fails again with FM_NOT_CONNECTED.
    EXPECT_EQ(fmGetRegAsString("PUMP", "Operating mode", buffer.data(), kSize, 2000, 0), FM_NOT_CONNECTED);
}

// Callers speak ISO 8859-1: names, values and log values cross the boundary as
// one byte a character, while the file and the engine hold UTF-8.
TEST(FarrowmedeLibrary, TextsAreLatin1BothWays) {
    tessaline::testing::BenchSession session;
    const auto error = session.Start(std::string(BENCH_DIR) + "/default.json");
    ASSERT_FALSE(error) << *error;
    // Copies of the bench's items, renamed below and saved as the catalogue before connecting.
    auto items = tessaline::bench::BenchItems(session.Description());
    ASSERT_TRUE(items);
    for (auto& item : *items) {
        if (item->deviceId == 5) item->deviceName = "PUMP\xC3\x89";                          // PUMPÉ
        if (item->name == "Motor temperature") item->name = "Motor temp \xC2\xB0";           // degree sign
    }
    ASSERT_FALSE(tessaline::SaveCsv("FARROWMEDE.CSV", *items, "12.12.2026"));
    ASSERT_EQ(fmConnect(1, 3), FM_OK);

    Buffer buffer{};
    // The UTF-8 name takes six bytes but crosses as five Latin-1 bytes, so a size of 5 is enough.
    ASSERT_EQ(fmGetFirstDeviceName(buffer.data(), 5), FM_OK) << "five characters, five bytes";
    EXPECT_STREQ(buffer.data(), "PUMP\xC9");
    bool listed = false;
    for (int code = fmGetFirstRegisterName("PUMP\xC9", buffer.data(), kSize); code == FM_OK;
         code = fmGetNextRegisterName(buffer.data(), kSize)) {
        listed = listed || std::strcmp(buffer.data(), "Motor temp \xB0") == 0;
    }
    EXPECT_TRUE(listed);
    EXPECT_EQ(fmGetRegAsString("PUMP\xC9", "Motor temp \xB0", buffer.data(), kSize, 2000, 0), FM_OK)
        << "found by its Latin-1 names";

    // The written value crosses in Latin-1 and reaches the device as those same bytes, as the
    // check below shows.
    ASSERT_EQ(fmSetRegFromString("VALVE", "Plant tag", "\xE9t\xE9"), FM_OK);
    ASSERT_EQ(fmLogRegStart("VALVE", "Plant tag", 4), FM_OK);
    // The read answers after the write and after the value the log started with.
    ASSERT_EQ(fmGetRegAsString("VALVE", "Plant tag", buffer.data(), 8, 2000, 0), FM_OK) << "%-8s pads to 8";
    // Three characters followed by five spaces make the eight.
    EXPECT_STREQ(buffer.data(), "\xE9t\xE9     ");
    using tessaline::bench::RegisterValue;
    // Reads the stored value straight from the virtual bus, bypassing the library.
    EXPECT_EQ(session.OnBus([](tessaline::bench::VirtualBus& bus) { return *bus.DeviceAt(20)->Value(18, {}); }),
              RegisterValue(std::string("\xE9t\xE9")))
        << "the device holds the bytes given";
    int stamp = -1;
    // The logged value comes back in Latin-1 and padded just like the read.
    ASSERT_EQ(fmGetRegFromLogAsString("VALVE", "Plant tag", buffer.data(), 8, &stamp), FM_OK);
    EXPECT_STREQ(buffer.data(), "\xE9t\xE9     ");
    EXPECT_EQ(fmDisconnect(), FM_OK);
}

}  // namespace
