// Whether an FTDI adapter is plugged in that this user may not open. libftdi1
// reports only that opening failed; this tells a missing adapter from a
// forbidden one, so the user can be told to install the udev rule.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace halvend {

struct UsbId {
    std::uint16_t vendor;
    std::uint16_t product;
};

// The FTDI chips the adapter is built on, as the udev rule lists them.
inline constexpr UsbId kFtdiIds[] = {
    {0x0403, 0x6001}, {0x0403, 0x6010}, {0x0403, 0x6011}, {0x0403, 0x6014}, {0x0403, 0x6015},
};

struct UsbTree {
    std::filesystem::path devices = "/sys/bus/usb/devices";  // one folder per device, with idVendor, busnum, ...
    std::filesystem::path nodes = "/dev/bus/usb";            // bus/device nodes, BBB/DDD
};

// True when this process may read and write the device node.
bool MayOpen(const std::filesystem::path& node);

// A plain-words text when a device of kFtdiIds is plugged in but its node may not
// be opened (mayOpen false); empty when there is none or every one may be opened.
std::optional<std::string> UsbPermissionProblem(const UsbTree& tree = {},
                                                const std::function<bool(const std::filesystem::path&)>& mayOpen = MayOpen);

}  // namespace halvend
