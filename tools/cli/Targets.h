// Devices and registers as typed on the command line, checked before anything
// reaches the bus, then found in what the scan and the menu load gave.
//   "5", "PUMP"        a device by decimal ID (0..63) or by name (trailing spaces
//                      of the scanned name do not count)
//   "8", "Motor speed" a register by decimal number (0..127) or by name, then by
//                      short name
// A name that matches nothing exactly matches ignoring case ("pump", "motor
// SPEED"), as long as only one device or register matches so.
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

// The one match, or none: then ambiguous holds the names that matched alike.
template <typename T>
struct Lookup {
    T* found = nullptr;
    std::vector<std::string> ambiguous;
};

Lookup<const DeviceEntry> FindDevice(const DeviceTable& devices, const DeviceArg& arg);
// A register (not a group header) of the device.
Lookup<MenuItemType> FindRegister(const ItemList& items, std::uint8_t device, const RegisterArg& arg);

// Letters of ASCII and Latin-1 in lower case, for comparing names.
std::string FoldedCase(std::string_view text);

// The scanned name without its padding.
std::string TrimmedName(const std::string& name);

}  // namespace tessaline::cli
