// Registers with a fixed role on every device. Menu registers use the other
// numbers up to 127.
#pragma once

#include <cstdint>

namespace tessaline::reg {

inline constexpr std::uint8_t Name = 0;         // the device's name; probed by the scan
inline constexpr std::uint8_t MenuList = 1;     // the menu block
inline constexpr std::uint8_t Errors = 2;       // the active error bits; reports on and off
inline constexpr std::uint8_t ErrorList = 4;    // the error list block
inline constexpr std::uint8_t NodeAddress = 5;  // a new node address or name
inline constexpr std::uint8_t DataFile = 7;     // the data file block

}  // namespace tessaline::reg
