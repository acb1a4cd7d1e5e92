// The serial ports the "Options" dialog offers.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tessaline {

// The serial devices present under devFolder (normally /dev): ttyS*, ttyUSB*, ttyACM*
// and serial/by-id/*, each group in natural order (ttyS2 before ttyS10), as full
// paths; then configuredPort (CORVANE.INI's) when it exists and is not listed yet,
// such as the virtual bench's link.
std::vector<std::string> SerialPortChoices(const std::filesystem::path& devFolder,
                                           const std::optional<std::string>& configuredPort);

}  // namespace tessaline
