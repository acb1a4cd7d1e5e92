/*
 * Converts frames between the Ucan CanFrame and the kernel's can_frame, and turns controller error
 * frames into a BusState and its status bits. Only 29-bit identifiers cross in either direction,
 * and StateAfter folds each error frame into the state the caller carries.
 */
#include "socket_frames.h"


#include <algorithm>

namespace sockcan {

can_frame ToSocketFrame(const CanFrame& frame) {
    can_frame out{};
    const bool remote = (frame.FrameFormat & UCAN_FORMAT_REMOTE) != 0;
    // The identifier is masked to 29 bits and always marked extended, so Id 0x98AABF02 goes out as
    // 0x18AABF02 with CAN_EFF_FLAG.
    out.can_id = (frame.Id & CAN_EFF_MASK) | CAN_EFF_FLAG | (remote ? CAN_RTR_FLAG : 0);
    out.len = std::min<std::uint8_t>(frame.Dlc, CAN_MAX_DLEN);
    // A remote request sends a length but no data bytes.
    if (!remote) std::copy_n(frame.Data, out.len, out.data);
    return out;
}

std::optional<CanFrame> FromSocketFrame(const can_frame& frame) {
    // Error frames and 11-bit frames yield no CanFrame.
    if ((frame.can_id & CAN_ERR_FLAG) != 0 || (frame.can_id & CAN_EFF_FLAG) == 0) return std::nullopt;
    CanFrame out{};
    const bool remote = (frame.can_id & CAN_RTR_FLAG) != 0;
    out.Id = frame.can_id & CAN_EFF_MASK;
    out.FrameFormat = static_cast<std::uint8_t>(UCAN_FORMAT_EXTENDED | (remote ? UCAN_FORMAT_REMOTE : 0));
    out.Dlc = std::min<std::uint8_t>(frame.len, CAN_MAX_DLEN);
    if (!remote) std::copy_n(frame.data, out.Dlc, out.Data);
    return out;
}

BusState StateAfter(const can_frame& errorFrame, BusState previous) {
    const canid_t error = errorFrame.can_id;
    if ((error & CAN_ERR_FLAG) == 0) return previous;
    // Checks run from the worst state down, so a frame reporting bus-off wins over any controller
    // bits.
    if (error & CAN_ERR_BUSOFF) return BusState::BusOff;
    if (error & CAN_ERR_CRTL) {
        // In a kernel error frame, data[1] holds the controller's status bits.
        const std::uint8_t controller = errorFrame.data[1];
        if (controller & (CAN_ERR_CRTL_RX_PASSIVE | CAN_ERR_CRTL_TX_PASSIVE)) return BusState::Passive;
        if (controller & (CAN_ERR_CRTL_RX_WARNING | CAN_ERR_CRTL_TX_WARNING)) return BusState::Warning;
        if (controller & CAN_ERR_CRTL_ACTIVE) return BusState::Active;
    }
    if (error & CAN_ERR_RESTARTED) return BusState::Active;
    return previous;
}

std::uint16_t StatusBits(BusState state) {
    switch (state) {
        case BusState::Warning: return 0x0004;
        case BusState::Passive: return 0x0008;
        case BusState::BusOff: return 0x0010;
        case BusState::Active: break;
    }
    return 0;
}

can_filter ExtendedFrameFilter() { return {CAN_EFF_FLAG, CAN_EFF_FLAG}; }

}  // namespace sockcan
