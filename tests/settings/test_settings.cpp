/*
 * Exercises how the settings file is read, repaired and written, and how each adapter's device
 * setting is kept in its own driver file. LoadSettings turns missing, unparseable or out-of-range
 * values into the defaults of Settings{}. PlaceOnScreen fits a stored window to the screens
 * present, and SaveSettings writes the settings keys while leaving the password section in place.
 * The adapter tests write through WriteAdapterDevice and read back both with ReadAdapterDevice and
 * with each driver's own reader, which looks in the working folder that TempWorkDir provides.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/settings/AccessLevel.h"
#include "app/adapters/DeviceChoices.h"
#include "app/settings/ScreenPlacement.h"
#include "app/settings/Settings.h"
#include "corvane_settings.h"
#include "slcan_settings.h"
#include "sockcan_settings.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

TEST(LoadSettings, AMissingFileOrKeyOrNumberGivesTheDefaults) {
    testing::TempWorkDir dir;
    // The empty text makes the load read missing.ini, a file that does not exist; the other text
    // has keys whose values are not whole numbers.
    for (const std::string& text : {std::string(), std::string("[WindowPosition]\nTop=abc\nLeft=\nWidth=12x\n")}) {
        dir.WriteFile("tessaline.ini", text);
        const Settings s = LoadSettings(dir.path() / (text.empty() ? "missing.ini" : "tessaline.ini"));
        EXPECT_EQ(s, Settings{});
        // Fields in order top, left, width, height and splitter, as the key order in the later
        // test shows.
        EXPECT_EQ(s.window, (WindowPlacement{150, 150, 674, 391, 291}));
        EXPECT_EQ(s.storedPassword, "QsDzev");
    }
}

// A damaged file: what lies outside its range is the default, like a missing key.
TEST(LoadSettings, ValuesOutOfTheirRangeAreTheDefaults) {
    testing::TempWorkDir dir;
    // Access level 7, connection -1 and a negative rate each lie outside their ranges.
    dir.WriteFile("tessaline.ini", "[Permisions]\nCurrent=7\n[Options]\nConnection=-1\n[LogToFile]\nMaxRate=-3\n");
    EXPECT_EQ(LoadSettings(dir.path() / "tessaline.ini"), Settings{});
    // The ends of the accepted ranges: access level 2 and connection 4 load as written.
    dir.WriteFile("tessaline.ini", "[Permisions]\nCurrent=2\n[Options]\nConnection=4\n[LogToFile]\nMaxRate=0\n");
    const Settings edge = LoadSettings(dir.path() / "tessaline.ini");
    EXPECT_EQ(edge.accessLevel, 2);
    EXPECT_EQ(edge.connectionType, 4);
    dir.WriteFile("tessaline.ini", "[Options]\nConnection=5\n");
    // One past the top, connection 5, falls back to 0.
    EXPECT_EQ(LoadSettings(dir.path() / "tessaline.ini").connectionType, 0);
}

TEST(PlaceOnScreen, TheWindowLiesWhollyOnAScreenAtAUsableSize) {
    // Two screens side by side, the second starting where the first's width of 1920 ends.
    const std::vector<ScreenArea> screens = {{0, 0, 1920, 1050}, {1920, 0, 1280, 1024}};
    const struct {
        WindowPlacement stored;
        WindowPlacement placed;
        const char* what;
    } cases[] = {
        {{150, 150, 674, 391, 291}, {150, 150, 674, 391, 291}, "the defaults"},
        {{100, 2000, 800, 600, 444}, {100, 2000, 800, 600, 444}, "on the second screen"},
        {{150, -5000, 674, 391, 291}, {150, 150, 674, 391, 291}, "left of every screen"},
        {{150, 150, 99999, 391, 291}, {150, 150, 674, 391, 291}, "wider than the screen"},
        {{150, 150, 100, 50, 291}, {150, 150, 674, 391, 291}, "smaller than the window can be"},
        {{900, 1800, 800, 600, 444}, {450, 1120, 800, 600, 444}, "hanging over the corner"},
        {{150, 150, 674, 391, -7}, {150, 150, 674, 391, 291}, "a splitter above the window"},
        {{150, 150, 674, 391, 900}, {150, 150, 674, 391, 291}, "a splitter below the window"},
    };
    // A window that fits is kept; one hanging off a screen is moved onto it, so the corner case
    // ends at 1050 - 600 = 450 and 1920 - 800 = 1120, flush with the first screen's lower right
    // corner. A window left of every screen, too wide or too small, or a splitter below 0 or
    // beyond the window's height, comes back as the defaults.
    for (const auto& c : cases) EXPECT_EQ(PlaceOnScreen(c.stored, screens), c.placed) << c.what;
    // With no screens there is nothing to fit to: the width under the smallest usable size goes
    // back to the default 674, while the oversized height is kept.
    EXPECT_EQ(PlaceOnScreen({150, 150, 100, 99999, 291}, {}), (WindowPlacement{150, 150, 674, 99999, 291}));
}

TEST(LoadSettings, ReadsEveryKeyAsEarlierVersionsSpelledIt) {
    testing::TempWorkDir dir;
    // Lines end in CR LF and the splitter value has spaces around it; both are accepted, and
    // section names are read as spelled here.
    dir.WriteFile("tessaline.ini",
                  "[WindowPosition]\r\nTop=10\r\nLeft=-20\r\nWidth=800\r\nHeight=600\r\nSplitter= 444 \r\n"
                  "[Permisions]\r\nCurrent=1\r\n[Options]\r\nConnection=2\r\n[LogToFile]\r\nMaxRate=30\r\n"
                  "[Password]\r\nPermissions=PRv53wd\r\n");
    // Settings holds the placement, access level, connection type, log rate and stored password,
    // in this order.
    const Settings expected{{10, -20, 800, 600, 444}, 1, 2, 30, "PRv53wd"};
    EXPECT_EQ(LoadSettings(dir.path() / "tessaline.ini"), expected);
}

TEST(SaveSettings, WritesTheEightKeysAndKeepsThePasswordAndAnythingElse) {
    testing::TempWorkDir dir;
    const fs::path file = dir.path() / "tessaline.ini";
    // The password section is written first, on its own, so the following save must keep it.
    ASSERT_EQ(SaveStoredPassword(file, "eBxq41u"), std::nullopt);
    Settings s;
    s.window = {1, 2, 3, 4, 5};
    s.accessLevel = 2;
    s.connectionType = 1;
    s.maxLogRate = 60;
    // SaveSettings does not write this field; the password in the file stays the one saved above.
    s.storedPassword = "not written here";
    ASSERT_EQ(SaveSettings(file, s), std::nullopt);
    // The placement is saved as given, with no fitting to screens, and loading it back keeps
    // splitter 5 although the width is 3.
    EXPECT_EQ(ReadWholeFile(file),
              "[Password]\nPermissions=eBxq41u\n"
              "[WindowPosition]\nTop=1\nLeft=2\nWidth=3\nHeight=4\nSplitter=5\n"
              "[Permisions]\nCurrent=2\n[Options]\nConnection=1\n[LogToFile]\nMaxRate=60\n");
    const Settings back = LoadSettings(file);
    EXPECT_EQ(back.window.splitter, 5);
    EXPECT_EQ(back.storedPassword, "eBxq41u");
}

// What start-up and close do with the file: the stored level is granted only as far
// as the stored password allows, and the granted level is what close writes.
int StartAndCloseWith(const fs::path& file) {
    // Loads, asks AccessControl for the stored level under the stored password, saves the level
    // actually granted and returns what a second load reads.
    Settings s = LoadSettings(file);
    AccessControl access(s.storedPassword);
    access.RequestAccessLevel(s.accessLevel);
    s.accessLevel = static_cast<int>(access.Level());
    EXPECT_EQ(SaveSettings(file, s), std::nullopt);
    return LoadSettings(file).accessLevel;
}

TEST(SaveSettings, AStoredLevelThePasswordDoesNotAllowIsSavedLowered) {
    testing::TempWorkDir dir;
    const struct {
        std::string password;
        int saved;
    } cases[] = {{"QsDzev", 0}, {"PRv53wd", 1}, {"eBxq41u", 2}, {"ebxq41u", 0}};
    for (const auto& c : cases) {
        // Every file asks for level 2, the highest, so the saved level shows exactly what each
        // password allows.
        dir.WriteFile("tessaline.ini", "[Permisions]\nCurrent=2\n[Password]\nPermissions=" + c.password + "\n");
        EXPECT_EQ(StartAndCloseWith(dir.path() / "tessaline.ini"), c.saved) << c.password;
    }
}

TEST(SaveSettings, AFailedSaveLeavesTheOldFileWhole) {
    testing::TempWorkDir dir;
    const std::string old = "[Permisions]\nCurrent=1\n";
    fs::create_directory(dir.path() / "settings");
    dir.WriteFile("settings/tessaline.ini", old);
    // The target's name taken by a folder: the rename cannot replace it.
    fs::create_directory(dir.path() / "settings" / "CORVANE.INI");

    // The adapter write returns an error, and the other file in the same folder is left byte for
    // byte as it was.
    EXPECT_TRUE(WriteAdapterDevice(dir.path() / "settings", kSerialConnection, "/dev/ttyUSB0").has_value());
    EXPECT_EQ(ReadWholeFile(dir.path() / "settings" / "tessaline.ini"), old);

    // The folder itself replaced by a file.
    fs::remove_all(dir.path() / "settings");
    dir.WriteFile("settings", old);
    // A save into a path whose folder is a regular file returns an error, and that file keeps its
    // content.
    EXPECT_TRUE(SaveSettings(dir.path() / "settings" / "tessaline.ini", Settings{}).has_value());
    EXPECT_EQ(ReadWholeFile(dir.path() / "settings"), old);
}

TEST(AdapterDevice, CorvanePortRoundTripsAndStaysReadableByTheDriver) {
    testing::TempWorkDir dir;  // also the working folder, where the driver reads CORVANE.INI
    const fs::path ini = dir.path() / "CORVANE.INI";
    // No CORVANE.INI yet: no port is configured.
    EXPECT_EQ(ReadAdapterDevice(dir.path(), kSerialConnection), std::nullopt);

    // The port value carries a prefix before the device path; reading strips it.
    dir.WriteFile("CORVANE.INI", "[init]\r\nport=\\\\.\\/dev/pts/7\r\nbaud=500000\r\n");
    ASSERT_EQ(ReadAdapterDevice(dir.path(), kSerialConnection), "/dev/pts/7");
    ASSERT_EQ(WriteAdapterDevice(dir.path(), kSerialConnection, "/dev/pts/7"), std::nullopt);
    // The write replaces the port line without the prefix and keeps the baud line and the CR LF
    // endings.
    EXPECT_EQ(ReadWholeFile(ini), "[init]\r\nport=/dev/pts/7\r\nbaud=500000\r\n");
    // The driver's own reader, looking in the working folder, sees the same port and the kept bit
    // rate.
    EXPECT_EQ(corvane::ReadCorvaneSettings().device, "/dev/pts/7");
    EXPECT_EQ(corvane::ReadCorvaneSettings().bitRate, 500000u);

    fs::remove(ini);
    ASSERT_EQ(WriteAdapterDevice(dir.path(), kSerialConnection, "/dev/ttyUSB0"), std::nullopt);
    // With no file the write creates one holding only the section and the port, with LF endings.
    EXPECT_EQ(ReadWholeFile(ini), "[init]\nport=/dev/ttyUSB0\n");
    EXPECT_EQ(corvane::ReadCorvaneSettings().device, "/dev/ttyUSB0");

    dir.WriteFile("CORVANE.INI", "[init]\nport=\\\\.\\\n");
    EXPECT_EQ(ReadAdapterDevice(dir.path(), kSerialConnection), std::nullopt) << "a prefix alone names no port";
}

// Each type's file is its own: what the workbench writes is what that driver reads.
TEST(AdapterDevice, SlcanPortAndSocketCanInterfaceGoToTheirOwnFiles) {
    testing::TempWorkDir dir;
    // With no file each driver falls back to its own default device.
    EXPECT_EQ(slcan::ReadSlcanSettings().device, "/dev/ttyACM0") << "no file";
    EXPECT_EQ(sockcan::ReadSockcanSettings().device, "can0") << "no file";

    ASSERT_EQ(WriteAdapterDevice(dir.path(), kSlcanConnection, "/dev/ttyUSB1"), std::nullopt);
    ASSERT_EQ(WriteAdapterDevice(dir.path(), kSocketCanConnection, "vcan0"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir.path() / "SLCAN.INI"), "[init]\nport=/dev/ttyUSB1\n");
    // The SocketCAN file names its device under interface rather than port.
    EXPECT_EQ(ReadWholeFile(dir.path() / "SOCKCAN.INI"), "[init]\ninterface=vcan0\n");
    EXPECT_FALSE(fs::exists(dir.path() / "CORVANE.INI"));
    EXPECT_EQ(slcan::ReadSlcanSettings().device, "/dev/ttyUSB1");
    EXPECT_EQ(sockcan::ReadSockcanSettings().device, "vcan0");
    EXPECT_EQ(ReadAdapterDevice(dir.path(), kSlcanConnection), "/dev/ttyUSB1");
    EXPECT_EQ(ReadAdapterDevice(dir.path(), kSocketCanConnection), "vcan0");

    EXPECT_EQ(ReadAdapterDevice(dir.path(), 1), std::nullopt) << "the USB adapter reads no file";
    // Writing for connection type 0 is refused with an error.
    EXPECT_TRUE(WriteAdapterDevice(dir.path(), 0, "x").has_value());
}

// What the Options dialog offers each adapter: serial ports to both serial ones,
// the CAN interfaces present to SocketCAN, each with what its own file names.
TEST(AdapterDeviceChoices, EachAdapterGetsItsDevicesAndItsConfiguredOne) {
    testing::TempWorkDir dir;
    fs::create_directories(dir.path() / "dev");
    // Empty files named as serial devices in the test's dev folder.
    dir.WriteFile("dev/ttyUSB0", "");
    dir.WriteFile("dev/ttyACM0", "");
    for (const char* name : {"can0", "vcan0", "eth0"}) {
        fs::create_directories(dir.path() / "net" / name);
        // Each net entry has a type file; the two CAN interfaces read 280 and eth0 reads 1, and
        // only the former are offered.
        dir.WriteFile(std::string("net/") + name + "/type", std::string(name) == "eth0" ? "1\n" : "280\n");
    }
    const std::string ttyUSB0 = (dir.path() / "dev" / "ttyUSB0").string();
    ASSERT_EQ(WriteAdapterDevice(dir.path(), kSlcanConnection, ttyUSB0), std::nullopt);
    // can3 is configured but has no entry in the net folder.
    ASSERT_EQ(WriteAdapterDevice(dir.path(), kSocketCanConnection, "can3"), std::nullopt);

    // Arguments: the folder of the adapter files, then the folders scanned for serial devices and
    // for network interfaces.
    auto choices = AdapterDeviceChoices(dir.path(), dir.path() / "dev", dir.path() / "net");
    ASSERT_EQ(choices.size(), 3u);
    // Both serial adapters are offered the same two ports.
    EXPECT_EQ(choices[kSerialConnection].devices, choices[kSlcanConnection].devices);
    EXPECT_EQ(choices[kSerialConnection].devices.size(), 2u);
    EXPECT_EQ(choices[kSerialConnection].configured, std::nullopt) << "no CORVANE.INI";
    EXPECT_EQ(choices[kSlcanConnection].configured, ttyUSB0);
    EXPECT_EQ(choices[kSocketCanConnection].devices, (std::vector<std::string>{"can0", "vcan0", "can3"}))
        << "the configured interface stays offered while it is unplugged";
    EXPECT_EQ(choices[kSocketCanConnection].configured, "can3");

    ASSERT_EQ(WriteAdapterDevice(dir.path(), kSocketCanConnection, "vcan0"), std::nullopt);
    choices = AdapterDeviceChoices(dir.path(), dir.path() / "dev", dir.path() / "net");
    // Once the configured interface is present it appears once, in its scanned place, not again at
    // the end.
    EXPECT_EQ(choices[kSocketCanConnection].devices, (std::vector<std::string>{"can0", "vcan0"}));
}

}  // namespace
}  // namespace tessaline
