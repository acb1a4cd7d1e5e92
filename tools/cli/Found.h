// The device and register a command's arguments name, found in what the scan and
// the load gave, or the failure said on standard error.
#pragma once

#include <cstdint>
#include <string>

#include "Session.h"
#include "Targets.h"

namespace tessaline::cli {

// The device of the scan that text names; nullptr with status kNoDevice, or
// kBadArgument for a name that fits several devices alike.
const DeviceEntry* ScannedDevice(Session& session, const DeviceArg& arg, const std::string& text, int& status);

// The device's register that text names; nullptr with status kBadArgument.
MenuItemType* LoadedRegister(Session& session, std::uint8_t device, const std::string& deviceText,
                             const RegisterArg& arg, const std::string& text, int& status);

}  // namespace tessaline::cli
