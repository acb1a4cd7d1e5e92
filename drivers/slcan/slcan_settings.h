// SLCAN.INI, beside the program: the serial port of the slcan adapter, written and
// read like CORVANE.INI.
#pragma once

#include <string_view>

#include "adapter_settings.h"

namespace slcan {

inline constexpr const char* kSettingsFile = "SLCAN.INI";
inline constexpr std::string_view kPortKey = "port";

// Without a file, or a key: the first USB modem port; the rate matters only to
// adapters behind a real serial line.
inline ucan::AdapterSettings DefaultSlcanSettings() { return {"/dev/ttyACM0", 115200}; }

// SLCAN.INI in the current directory.
inline ucan::AdapterSettings ReadSlcanSettings() {
    return ucan::ReadAdapterSettings(kSettingsFile, kPortKey, DefaultSlcanSettings());
}

}  // namespace slcan
