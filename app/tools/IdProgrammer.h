// What the ID programmer sends a device: a new node address or a new name, one frame
// each, after checking what the user typed. The device does not confirm; its new
// address or name shows after the next scan.
//
//   device 9, new ID "12"   -> Reg 5, Dlc 1, 0C                        (Id 0x192A3F05)
//   device 9, new name PUMP -> Reg 0, Dlc 8, 50 55 4D 50 20 20 20 20
//   new ID "9", "64", "-1"  -> refused: "ID must fit from 0 to 63"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/menus/DeviceTable.h"

namespace tessaline {

inline constexpr const char* kIdRangeText = "ID must fit from 0 to 63";
inline constexpr const char* kNameLengthText = "Name should be 1..8 characters long";
inline constexpr const char* kNameCharactersText = "Name should have Latin-1 characters only";

// The arguments of SendFrame.
struct ProgrammerFrame {
    std::uint8_t pri = 0;
    std::uint8_t dest = 0;
    std::uint8_t src = 0;
    std::uint8_t reg = 0;
    std::uint8_t flags = 0;
    std::uint8_t dlc = 0;
    std::uint8_t data[8]{};
};

struct ProgrammerCommand {
    std::optional<std::string> refusal;  // the error message box; nothing is sent then
    ProgrammerFrame frame;
    std::string eventText;  // the event list row once the frame has gone out
};

// typedId is read as a decimal integer; it must lie in 0..63 and differ from current.
ProgrammerCommand NewNodeAddressCommand(std::uint8_t current, std::string_view typedId);

// typedName (UTF-8) must have 1 to 8 characters, each one a device can hold: a
// character beyond U+00FF is refused rather than cut to its low byte.
ProgrammerCommand NewNameCommand(std::uint8_t current, std::string_view typedName);

// The dialog's device line, "VALVE    current ID:20", when the current node is a
// device of the last scan; none otherwise, and then both commands stay disabled.
std::optional<std::string> ProgrammerDeviceLine(const DeviceTable& devices, std::uint8_t current);

}  // namespace tessaline
