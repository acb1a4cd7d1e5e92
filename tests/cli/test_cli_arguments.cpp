// What tessaline-cli makes of its arguments before it touches the bus, and the
// defaults it takes from the settings files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "CommonOptions.h"
#include "Targets.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline::cli {
namespace {

TEST(CliArguments, DevicesAndRegistersAsTyped) {
    EXPECT_EQ(ParseDeviceArg("5")->id, 5);
    EXPECT_EQ(ParseDeviceArg("63")->id, 63);
    EXPECT_FALSE(ParseDeviceArg("64"));
    EXPECT_FALSE(ParseDeviceArg(""));
    EXPECT_FALSE(ParseDeviceArg("NINELETTR"));
    EXPECT_EQ(ParseDeviceArg("PUMP  ")->name, "PUMP");
    EXPECT_EQ(ParseDeviceArg("\xC3\x9C" "BER1234")->name, "\xC3\x9C" "BER1234") << "eight characters, nine bytes";
    EXPECT_EQ(ParseRegisterArg("127")->number, 127);
    EXPECT_FALSE(ParseRegisterArg("128"));
    EXPECT_FALSE(ParseRegisterArg("99999999999999999999"));
    EXPECT_EQ(ParseRegisterArg("Speed setpoint")->name, "Speed setpoint");
    EXPECT_EQ(ParseRegisterArg("-1")->name, "-1") << "not a number: a name no register has";
}

TEST(CliArguments, FindsDevicesByPaddedNameAndRegistersByNameThenShortName) {
    const DeviceTable devices = {{5, "PUMP    ", 0}, {12, "HEATER  ", 0}};
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("HEATER"))->id, 12);
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("12"))->id, 12);
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("PUM")), nullptr);

    ItemList items;
    const auto add = [&](std::uint8_t device, std::uint8_t reg, std::uint8_t group, std::uint8_t pos, const char* name,
                         const char* shortName) {
        auto item = std::make_unique<MenuItemType>();
        item->deviceId = device;
        item->regId = reg;
        item->menuGroup = group;
        item->menuPos = pos;
        item->name = name;
        item->shortName = shortName;
        items.push_back(std::move(item));
    };
    add(5, 255, 0x10, 0, "Speed", "Grp");
    add(5, 9, 0x10, 1, "Speed setpoint", "Speed");
    add(12, 9, 0, 0, "Heater power", "Power");
    EXPECT_EQ(FindRegister(items, 5, *ParseRegisterArg("Speed"))->regId, 9) << "a group header is no register";
    EXPECT_EQ(FindRegister(items, 12, *ParseRegisterArg("9"))->name, "Heater power");
    EXPECT_EQ(FindRegister(items, 5, *ParseRegisterArg("Power")), nullptr) << "another device's register";
}

TEST(CliArguments, DefaultsComeFromTheSettingsFilesAndTheLevelFromThePassword) {
    const tessaline::testing::TempWorkDir scratch(tessaline::testing::TempWorkDir::Mode::Stay);
    const std::filesystem::path& folder = scratch.path();
    EXPECT_EQ(ReadStoredDefaults(folder).connection, 0) << "no files: the defaults";
    std::ofstream(folder / "tessaline.ini") << "[Options]\nConnection=2\n[Permisions]\nCurrent=2\n"
                                               "[Password]\nPermissions=PRv53wd\n";
    std::ofstream(folder / "CORVANE.INI") << "[init]\nport=\\\\.\\/dev/ttyUSB3\nbaud=115200\n";
    const StoredDefaults stored = ReadStoredDefaults(folder);
    EXPECT_EQ(stored.connection, 2);
    EXPECT_EQ(stored.port, "/dev/ttyUSB3");

    CommonOptions options;
    EXPECT_EQ(GrantedLevel(options, stored), AccessLevel::Service) << "the stored level, as far as its password goes";
    options.password = "eBxq41u";
    EXPECT_EQ(GrantedLevel(options, stored), AccessLevel::Advanced);
    options.level = 1;
    EXPECT_EQ(GrantedLevel(options, stored), AccessLevel::Service);
    options.password = "wrong";
    options.level = 2;
    EXPECT_EQ(GrantedLevel(options, stored), AccessLevel::User);
}

}  // namespace
}  // namespace tessaline::cli
