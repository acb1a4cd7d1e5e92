// The small settings files of the adapter drivers (CORVANE.INI and its kin): the
// device to open and the bit rate of its line, beside the program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ucan {

// The section the workbench writes the device key into.
inline constexpr std::string_view kSettingsSection = "init";

// Older workbenches wrote Windows device paths, \\.\ before the port name; the
// name after it is what counts.
constexpr std::string_view WithoutDevicePrefix(std::string_view value) {
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (value.starts_with(kDevicePrefix)) value.remove_prefix(kDevicePrefix.size());
    return value;
}

struct AdapterSettings {
    std::string device;
    std::uint32_t bitRate = 0;
};

// The settings a file's text gives over defaults. Keys count only at the very
// start of a line and in exactly this case: deviceKey and "=" take the rest of its
// line (a carriage return before the line feed excluded, a leading \\.\ written by
// older workbenches removed); "baud=" takes a positive decimal number and is
// ignored otherwise. The last occurrence of a key wins; other lines are ignored.
// Lines are read in pieces of 59 characters, each of which counts as a line of its
// own for finding keys.
AdapterSettings ParseAdapterSettings(std::string_view text, std::string_view deviceKey, AdapterSettings defaults);

// The settings from fileName in the current directory; defaults when the file is
// missing or unreadable.
AdapterSettings ReadAdapterSettings(const char* fileName, std::string_view deviceKey, AdapterSettings defaults);

}  // namespace ucan
