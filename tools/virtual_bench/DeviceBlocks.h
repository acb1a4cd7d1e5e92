// The byte blocks a device hands over by block download: its menu list
// (register 1), its error list (register 4) and its data file (register 7).
// Every block starts with its check word, least significant byte first.
//
// Menu record:  reg, menu byte, type, rights, min, max (size of the type each),
//               short name\0, print format\0, name\0
// Error record: mask (u16), name\0, text\0
#pragma once

#include <cstdint>
#include <vector>

#include "BenchDescription.h"

namespace tessaline::bench {

using Block = std::vector<std::uint8_t>;

Block BuildMenuBlock(const std::vector<MenuEntry>& menu);
Block BuildErrorBlock(const std::vector<ErrorEntry>& errors);

// The registers a menu list describes, each holding the zero of its type brought
// within its limits, for a device that sends a block as some instrument sent it.
// The check word is not looked at. The records end at a type code above 7, or at
// the first record that the end of the block cuts off, as the workbench reads them.
std::vector<MenuEntry> MenuFromBlock(const Block& block);

}  // namespace tessaline::bench
