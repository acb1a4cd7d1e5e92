// A frame of the bus protocol as it travels: always extended, the remote-request
// bit taken from bit 7 of the flags, at most 8 data bytes. Built by the workbench
// for every frame it sends, and by the virtual bench's devices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/buslink/FrameId.h"

namespace tessaline {

inline CanFrame BusFrame(std::uint8_t dest, std::uint8_t source, std::uint8_t reg, std::uint8_t flags,
                         const std::uint8_t* data = nullptr, std::size_t count = 0,
                         std::uint8_t priority = kWorkbenchPriority) {
    CanFrame frame{};
    frame.Id = MakeFrameId(priority, dest, source, reg, flags);
    frame.FrameFormat = static_cast<std::uint8_t>(UCAN_FORMAT_EXTENDED | ((flags & fl::Rtr) ? UCAN_FORMAT_REMOTE : 0));
    frame.Dlc = static_cast<std::uint8_t>(count > 8 ? 8 : count);
    if (data != nullptr) std::memcpy(frame.Data, data, frame.Dlc);
    return frame;
}

}  // namespace tessaline
