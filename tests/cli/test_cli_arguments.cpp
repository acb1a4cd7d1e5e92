// What tessaline-cli makes of its arguments before it touches the bus, and the
// defaults it takes from the settings files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "CommonOptions.h"
#include "Password.h"
#include "Targets.h"
#include "TerminalText.h"

namespace tessaline::cli {
namespace {

// Device numbers run from 0 to 63 and names are trimmed of trailing spaces. A nine-letter name
// fails while an eight-character name of nine bytes passes, so the limit counts characters.
// Register numbers stop at 127, a number too large for any integer is rejected instead of
// wrapping, and a leading minus makes the argument a name.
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
    // Table names are padded with spaces to eight, yet a trimmed name matches, as does the number;
    // a prefix alone finds nothing.
    const DeviceTable devices = {{5, "PUMP    ", 0}, {12, "HEATER  ", 0}};
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("HEATER")).found->id, 12);
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("12")).found->id, 12);
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("PUM")).found, nullptr);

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
    // The header (register 255) is named Speed, but the lookup passes it and finds register 9
    // through its short name.
    add(5, 255, 0x10, 0, "Speed", "Grp");
    add(5, 9, 0x10, 1, "Speed setpoint", "Speed");
    add(12, 9, 0, 0, "Heater power", "Power");
    EXPECT_EQ(FindRegister(items, 5, *ParseRegisterArg("Speed")).found->regId, 9) << "a group header is no register";
    // A number is matched against regId within the given device only.
    EXPECT_EQ(FindRegister(items, 12, *ParseRegisterArg("9")).found->name, "Heater power");
    EXPECT_EQ(FindRegister(items, 5, *ParseRegisterArg("Power")).found, nullptr) << "another device's register";
}

// A name typed in another case finds what it alone fits; an exact match wins over
// one that differs only in case, and a name that fits several finds none of them.
TEST(CliArguments, NamesMatchIgnoringCaseWhenOnlyOneFits) {
    // PUMP and Pump are both exact matches for their own spelling. "heater" fits only one name
    // case-blind, while "pump" fits two, so nothing is found and both trimmed names are reported
    // in table order.
    const DeviceTable devices = {{5, "PUMP    ", 0}, {6, "Pump    ", 0}, {12, "HEATER  ", 0}, {20, "\xC3\x84RGER", 0}};
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("heater")).found->id, 12);
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("Pump")).found->id, 6);
    const auto pump = FindDevice(devices, *ParseDeviceArg("pump"));
    EXPECT_EQ(pump.found, nullptr);
    EXPECT_EQ(pump.ambiguous, (std::vector<std::string>{"PUMP", "Pump"}));
    EXPECT_EQ(FindDevice(devices, *ParseDeviceArg("\xC3\xA4rger")).found->id, 20) << "Latin-1 letters too";

    ItemList items;
    // The short name "mode" matches exactly, while the name "Mode" fits it only case-blind, so the
    // exact match wins. "Motor speed" and "Motor Speed" differ only in case: each is found when
    // typed exactly, but the all-capital form fits both.
    for (const auto& [reg, name, shortName] : {std::tuple{8, "Motor speed", "Speed"}, {9, "Speed setpoint", "SetSpeed"},
                                               {10, "Mode", "mode"}, {11, "Motor Speed", "Other"}}) {
        auto item = std::make_unique<MenuItemType>();
        item->deviceId = 5;
        item->regId = static_cast<std::uint8_t>(reg);
        item->name = name;
        item->shortName = shortName;
        items.push_back(std::move(item));
    }
    EXPECT_EQ(FindRegister(items, 5, *ParseRegisterArg("setspeed")).found->regId, 9) << "a short name in any case";
    EXPECT_EQ(FindRegister(items, 5, *ParseRegisterArg("mode")).found->regId, 10) << "the exact short name";
    EXPECT_EQ(FindRegister(items, 5, *ParseRegisterArg("Motor speed")).found->regId, 8);
    const auto speed = FindRegister(items, 5, *ParseRegisterArg("MOTOR SPEED"));
    EXPECT_EQ(speed.found, nullptr);
    EXPECT_EQ(speed.ambiguous.size(), 2u);
}

TEST(CliArguments, DeviceTextsReachTheTerminalWithControlCharactersEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"\x1b[2J\x1b]0;", "\\x1b[2J\\x1b]0;"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"bell\x07" "del\x7f", "bell\\x07del\\x7f"},
        {"a\xC2\x9B" "b", "a\\u009bb"},
        {"raw\x9b", "raw\\x9b"},
        {"20 \xC2\xB0" "C, 5 \xC2\xB5" "A", "20 \xC2\xB0" "C, 5 \xC2\xB5" "A"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(EscapedForTerminal(text), shown) << shown;
}

TEST(CliArguments, DefaultsComeFromTheSettingsFilesAndTheLevelFromThePassword) {
    // The pid in the folder name keeps test processes running at once apart.
    const auto folder = std::filesystem::temp_directory_path() / ("cli-defaults-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    EXPECT_EQ(ReadStoredDefaults(folder).connection, 0) << "no files: the defaults";
    std::ofstream(folder / "tessaline.ini") << "[Options]\nConnection=2\n[Permisions]\nCurrent=2\n"
                                               "[Password]\nPermissions=PRv53wd\n";
    // The port line carries a prefix before the device path, and the check below expects only the
    // path.
    std::ofstream(folder / "CORVANE.INI") << "[init]\nport=\\\\.\\/dev/ttyUSB3\nbaud=115200\n";
    const StoredDefaults stored = ReadStoredDefaults(folder);
    // The files are no longer needed once read; the expectations use the copy in stored.
    std::filesystem::remove_all(folder);
    EXPECT_EQ(stored.connection, 2);
    EXPECT_EQ(stored.port, "/dev/ttyUSB3");

    // With no password typed, the stored level and stored password give Service. A typed password
    // gives Advanced, asking for level 1 brings it back to Service, and a wrong password gives
    // User even when level 2 is asked for.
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

// The password need not show in the process list: a file's first line, else the
// environment, each only when nothing before it gives one.
TEST(CliArguments, ThePasswordComesFromTheOptionTheFileOrTheEnvironment) {
    const auto file = std::filesystem::temp_directory_path() / ("cli-password-" + std::to_string(::getpid()));
    // Only the first line is taken and its CR is dropped, so a file saved with CRLF endings still
    // matches.
    std::ofstream(file) << "eBxq41u\r\nsecond line\n";
    ::setenv(kPasswordVariable, "PRv53wd", 1);
    // Option first, then the file, then the environment variable: each is used only when
    // everything before it gives nothing.
    EXPECT_EQ(PasswordGiven(std::string("typed"), file.string()).password, "typed");
    EXPECT_EQ(PasswordGiven(std::nullopt, file.string()).password, "eBxq41u");
    EXPECT_EQ(PasswordGiven(std::nullopt, "").password, "PRv53wd");
    ::unsetenv(kPasswordVariable);
    EXPECT_EQ(PasswordGiven(std::nullopt, "").password, std::nullopt);
    std::filesystem::remove(file);
    // A file that cannot be read gives no password but a failure with the path and the system's
    // error text.
    const GivenPassword missing = PasswordGiven(std::nullopt, file.string());
    EXPECT_EQ(missing.password, std::nullopt);
    EXPECT_EQ(missing.failure, "cannot read " + file.string() + ": No such file or directory");
}

}  // namespace
}  // namespace tessaline::cli
