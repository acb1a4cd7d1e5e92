// Telling a missing USB adapter from one this user may not open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "TempWorkDir.h"
#include "usb_access.h"

namespace tessaline::testing {
namespace {

namespace fs = std::filesystem;

// A device folder as sysfs shows it: vendor and product in hex, bus and device numbers.
void AddDevice(const fs::path& devices, const std::string& name, const std::string& vendor,
               const std::string& product, int bus, int device) {
    // Each device gets its own folder with the four files UsbPermissionProblem reads. Vendor and
    // product are hex text without 0x, as sysfs writes them.
    const fs::path folder = devices / name;
    fs::create_directories(folder);
    std::ofstream(folder / "idVendor") << vendor << "\n";
    std::ofstream(folder / "idProduct") << product << "\n";
    std::ofstream(folder / "busnum") << bus << "\n";
    std::ofstream(folder / "devnum") << device << "\n";
}

TEST(UsbAccess, OnlyAnFtdiAdapterThatMayNotBeOpenedIsAPermissionProblem) {
    TempWorkDir dir;
    const halvend::UsbTree tree{dir.path() / "devices", "/dev/bus/usb"};
    fs::create_directories(tree.devices);
    std::set<std::string> forbidden;
    // Refuses exactly the node paths in forbidden. A node path is the tree's device root plus bus
    // and device numbers as three digits each: bus 1, device 7 gives /dev/bus/usb/001/007.
    const auto mayOpen = [&](const fs::path& node) { return forbidden.count(node.string()) == 0; };

    AddDevice(tree.devices, "1-1", "046d", "c52b", 1, 3);  // a mouse
    // The mouse's node is refused, yet no problem is reported: only the 0403:6001 adapter counts.
    forbidden.insert("/dev/bus/usb/001/003");
    EXPECT_FALSE(halvend::UsbPermissionProblem(tree, mayOpen)) << "not an FTDI chip";

    AddDevice(tree.devices, "1-2", "0403", "6001", 1, 7);
    EXPECT_FALSE(halvend::UsbPermissionProblem(tree, mayOpen)) << "the adapter may be opened";

    forbidden.insert("/dev/bus/usb/001/007");
    // Once the adapter's own node is refused, the text names its vendor:product pair, its node and
    // a udev rule.
    const auto problem = halvend::UsbPermissionProblem(tree, mayOpen);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("0403:6001"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("/dev/bus/usb/001/007"), std::string::npos) << *problem;
    EXPECT_NE(problem->find("udev rule"), std::string::npos) << *problem;

    // A devices folder that does not exist yields no problem, not an error.
    EXPECT_FALSE(halvend::UsbPermissionProblem({dir.path() / "missing", "/dev/bus/usb"}, mayOpen))
        << "no device tree at all";
}

}  // namespace
}  // namespace tessaline::testing
