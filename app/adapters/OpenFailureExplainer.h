// The explanation of a failed open that the program and the tools give the
// workbench: it asks the USB devices and the CAN interfaces what the drivers
// cannot say through their interface.
#pragma once

#include <optional>
#include <string>

#include "ucan.h"

namespace tessaline {

// Reads the SocketCAN adapter's settings file from the working folder, as the
// driver has just done.
std::optional<std::string> ExplainOpenFailure(int connectionType, UcanResult code);

}  // namespace tessaline
