// The devices the "Options" dialog offers to the adapters that read theirs from a
// settings file: serial ports for the serial and slcan adapters, CAN network
// interfaces for SocketCAN.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {

struct DeviceChoice {
    std::vector<std::string> devices;
    std::optional<std::string> configured;  // what the adapter's file names
};

// By connection type: 2 and 3 the serial ports under devFolder, 4 the CAN
// interfaces under netFolder and then the configured one when it is missing (an
// adapter unplugged for now keeps its name); each with the device its file in
// settingsFolder names.
// Where the kernel lists the network interfaces, CAN ones among them.
std::filesystem::path NetworkInterfaceFolder();

std::map<int, DeviceChoice> AdapterDeviceChoices(const std::filesystem::path& settingsFolder,
                                                 const std::filesystem::path& devFolder,
                                                 const std::filesystem::path& netFolder);

}  // namespace tessaline
