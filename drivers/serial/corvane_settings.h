// CORVANE.INI: the port and the bit rate of the serial adapter.
#pragma once

#include <string_view>

#include "adapter_settings.h"

namespace corvane {

using CorvaneSettings = ucan::AdapterSettings;

inline constexpr const char* kSettingsFile = "CORVANE.INI";
inline constexpr std::string_view kPortKey = "port";

// Without a file, or a key: COM1 at 19200 bit/s.
inline CorvaneSettings DefaultCorvaneSettings() { return {"COM1", 19200}; }

inline CorvaneSettings ParseCorvaneSettings(std::string_view text) {
    return ucan::ParseAdapterSettings(text, kPortKey, DefaultCorvaneSettings());
}

// The settings from CORVANE.INI in the current directory; the defaults when the
// file is missing or unreadable.
inline CorvaneSettings ReadCorvaneSettings() {
    return ucan::ReadAdapterSettings(kSettingsFile, kPortKey, DefaultCorvaneSettings());
}

}  // namespace corvane
