// The kernel's raw CAN socket on a named interface.
#pragma once

#include <string>

namespace sockcan {

// A non-blocking raw CAN socket bound to interfaceName, with the extended-frame
// filter and the state error frames: its descriptor, or -1 when the interface is
// missing, is down or the socket cannot be made.
int OpenRawCanSocket(const std::string& interfaceName);

}  // namespace sockcan
