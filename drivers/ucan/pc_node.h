// The PC's node address on the bus: the workbench sends from it, and the adapter
// addresses a received packet that carries no destination byte to it.
#pragma once

#include <cstdint>

namespace tessaline {

inline constexpr std::uint8_t kPcNode = 63;

}  // namespace tessaline
