// Devices and registers as typed on the command line, checked before anything
// reaches the bus, then found in what the scan and the menu load gave.
//   "5", "PUMP"        a device by decimal ID (0..63) or by name (trailing spaces
//                      of the scanned name do not count)
//   "8", "Motor speed" a register by decimal number (0..127) or by name, then by
//                      short name
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/MenuItemType.h"
#include "app/menus/DeviceTable.h"

namespace tessaline::cli {

struct DeviceArg {
    std::optional<std::uint8_t> id;
    std::string name;
};

struct RegisterArg {
    std::optional<std::uint8_t> number;
    std::string name;
};

// Decimal digits only, within 0..max.
std::optional<unsigned> ParseDecimal(std::string_view text, unsigned max);

// None for an ID above 63 or a name that is empty or longer than 8 characters.
std::optional<DeviceArg> ParseDeviceArg(std::string_view text);
// None for a number above 127 or an empty name.
std::optional<RegisterArg> ParseRegisterArg(std::string_view text);

const DeviceEntry* FindDevice(const DeviceTable& devices, const DeviceArg& arg);

// The devices of a --devices list: the IDs of those named, ascending and each
// once, or every scanned one when none is named. nullopt when one did not answer
// the scan; missing is then its place in the list.
std::optional<std::vector<std::uint8_t>> ChosenDevices(const DeviceTable& devices, const std::vector<DeviceArg>& wanted,
                                                       std::size_t& missing);
// A register (not a group header) of the device.
MenuItemType* FindRegister(const ItemList& items, std::uint8_t device, const RegisterArg& arg);

// The scanned name without its padding.
std::string TrimmedName(const std::string& name);

}  // namespace tessaline::cli
