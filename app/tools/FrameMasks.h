// The frame debugger's masks: each one that is on must match for a frame to be
// listed. A register mask of 21 lists Reg 0x21 but not 0x61; a destination mask
// of 3F lists the answers to the workbench and none of its own frames.
#pragma once

#include <cstdint>
#include <optional>

#include "ucan.h"

namespace tessaline {

struct FrameMasks {
    std::optional<std::uint8_t> source;
    std::optional<std::uint8_t> destination;
    std::optional<std::uint8_t> reg;
};

bool PassesFrameMasks(const CanFrame& frame, const FrameMasks& masks);

}  // namespace tessaline
