// The devices that answered the last bus scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ucan.h"

namespace tessaline {

struct DeviceEntry {
    std::uint8_t id = 0;
    std::string name;  // always 8 characters, padded with spaces
    std::uint16_t errorMask = 0;
};

// In ascending ID order once a scan is over.
using DeviceTable = std::vector<DeviceEntry>;

// 253 is the adapter, "USBCAN"; other IDs give the name of their entry, or the
// empty text when the table has none.
std::string DeviceName(const DeviceTable& table, std::uint8_t id);

// A scan probes every address from 0 to this one; 63 is the workbench.
inline constexpr std::uint8_t kLastProbedNode = 62;

// A device's answer to the scan probe: to the workbench, register 0, neither R nor
// Q, at least one byte of name.
bool IsNameAnswer(const CanFrame& frame);

// The name as a scan answer carries it: its data bytes followed by spaces up to 8.
std::string PaddedDeviceName(const std::uint8_t* data, std::uint8_t count);

}  // namespace tessaline
