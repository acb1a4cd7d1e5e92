// The controller state of a CAN interface as the kernel keeps it, read through
// rtnetlink when the driver connects; error frames tell the changes after that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "socket_frames.h"

namespace sockcan {

// The state in a link message (RTM_NEWLINK) of the kernel: the CAN data of its
// link information. None when the link is of another kind or tells no state, as
// a virtual CAN interface does. A
// stopped or sleeping controller passes no frames and counts as bus-off.
std::optional<BusState> StateOfLinkMessage(const std::uint8_t* message, std::size_t size);

// Asks the kernel for the interface's link message; none when it cannot be asked
// or tells no state.
std::optional<BusState> ReadInterfaceState(const std::string& interfaceName);

}  // namespace sockcan
