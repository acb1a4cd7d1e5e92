// Frames between the Ucan record and the kernel's struct can_frame, and the bus
// state that the controller's error frames tell. Pure functions; no I/O.
#pragma once

#include <linux/can.h>
#include <linux/can/error.h>

#include <cstdint>
#include <optional>

#include "ucan.h"

namespace sockcan {

// The controller's state as its error frames report it.
enum class BusState { Active, Warning, Passive, BusOff };

// The frame the socket sends for frame: always extended, 29 identifier bits; bit 6
// of FrameFormat makes a remote request; a Dlc above 8 is sent as 8.
can_frame ToSocketFrame(const CanFrame& frame);

// The received frame, Time 0; none for a frame with an 11-bit identifier (which
// this bus never carries) or an error frame.
std::optional<CanFrame> FromSocketFrame(const can_frame& frame);

// The state after an error frame; previous when the frame says nothing of it.
BusState StateAfter(const can_frame& errorFrame, BusState previous);

// The status word bits of a state: 0x0004 warning limit, 0x0008 error-passive,
// 0x0010 bus-off.
std::uint16_t StatusBits(BusState state);

// The receive filter: extended frames only, data and remote requests alike.
can_filter ExtendedFrameFilter();
// The error frames asked for: the controller's state changes.
inline constexpr can_err_mask_t kStateErrors = CAN_ERR_CRTL | CAN_ERR_BUSOFF | CAN_ERR_RESTARTED;

}  // namespace sockcan
