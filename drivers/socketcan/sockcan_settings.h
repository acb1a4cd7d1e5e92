// SOCKCAN.INI, beside the program: the CAN network interface to use, written and
// read like CORVANE.INI.
#pragma once

#include <string_view>

#include "adapter_settings.h"

namespace sockcan {

inline constexpr const char* kSettingsFile = "SOCKCAN.INI";
inline constexpr std::string_view kInterfaceKey = "interface";

// SOCKCAN.INI in the current directory; can0 without it.
inline ucan::AdapterSettings ReadSockcanSettings() {
    return ucan::ReadAdapterSettings(kSettingsFile, kInterfaceKey, {"can0", 0});
}

}  // namespace sockcan
