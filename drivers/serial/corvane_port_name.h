// The "port=" value of CORVANE.INI, shared by the driver that opens the port and the
// workbench that lets the user choose it. Older workbenches wrote Windows device
// paths, \\.\ before the port name; the name after it is what counts.
#pragma once

#include <string_view>

namespace corvane {

inline constexpr std::string_view kPortSection = "init";
inline constexpr std::string_view kPortKey = "port";

constexpr std::string_view PortWithoutDevicePrefix(std::string_view value) {
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (value.starts_with(kDevicePrefix)) value.remove_prefix(kDevicePrefix.size());
    return value;
}

}  // namespace corvane
