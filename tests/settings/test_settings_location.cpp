/*
 * Covers where settings live and which serial ports are offered. ChooseSettingsFolder takes the
 * program folder when it is writable, else an absolute XDG configuration folder, else the home
 * folder's .config, and the program folder again when neither is known.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings/SerialPorts.h"
#include "app/settings/SettingsLocation.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

TEST(ChooseSettingsFolder, ProgramFolderWhenWritableElseTheUsersConfiguration) {
    const struct {
        bool writable;
        ConfigEnvironment environment;
        fs::path folder;
    } cases[] = {
        {true, {"/xdg", "/home/u"}, "/opt/tessaline/bin"},
        {false, {"/xdg", "/home/u"}, "/xdg/tessaline"},
        {false, {"relative/xdg", "/home/u"}, "/home/u/.config/tessaline"},
        {false, {std::nullopt, "/home/u"}, "/home/u/.config/tessaline"},
        {false, {std::nullopt, std::nullopt}, "/opt/tessaline/bin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseSettingsFolder("/opt/tessaline/bin", c.writable, c.environment), c.folder) << c.folder;
}

TEST(SerialPortChoices, ListsSerialDevicesInNaturalOrderThenTheConfiguredPort) {
    testing::TempWorkDir dev;
    fs::create_directories(dev.path() / "serial" / "by-id");
    for (const char* name : {"ttyS10", "ttyS2", "ttyUSB0", "ttyACM1", "tty0", "null", "serial/by-id/usb-Adapter-if00"})
        dev.WriteFile(name, "");
    dev.WriteFile("pts7", "");
    const std::string p = dev.path().string() + "/";
    // Kept: ttyS numbered by value, so 2 before 10, then ttyUSB, ttyACM and the by-id link; tty0,
    // null and pts7 are not listed.
    const std::vector<std::string> present = {p + "ttyS2", p + "ttyS10", p + "ttyUSB0", p + "ttyACM1",
                                              p + "serial/by-id/usb-Adapter-if00"};

    EXPECT_EQ(SerialPortChoices(dev.path(), std::nullopt), present);
    EXPECT_EQ(SerialPortChoices(dev.path(), p + "ttyUSB0"), present) << "listed once";
    EXPECT_EQ(SerialPortChoices(dev.path(), p + "ttyUSB9"), present) << "a port that is gone is not offered";
    auto withLink = present;
    withLink.push_back(p + "pts7");
    // A configured port that exists but is not among the serial names is appended; a configured
    // one that is missing is dropped.
    EXPECT_EQ(SerialPortChoices(dev.path(), p + "pts7"), withLink);
}

}  // namespace
}  // namespace tessaline
