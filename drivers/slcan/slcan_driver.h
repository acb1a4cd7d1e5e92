// The slcan adapter on a serial port behind the Ucan entry points.
#pragma once

#include <string_view>

#include "serial_link_driver.h"
#include "serial_protocol.h"
#include "slcan_codec.h"
#include "slcan_settings.h"

namespace slcan {

class SlcanProtocol final : public ucan::SerialProtocol {
public:
    ucan::AdapterSettings ReadSettings() const override { return ReadSlcanSettings(); }
    std::span<const std::uint8_t> OpenSequence() const override { return Bytes(kOpenSequence); }
    std::span<const std::uint8_t> CloseSequence() const override { return Bytes(kCloseSequence); }
    // A carriage return ends the cut line; the adapter refuses it and drops it.
    std::span<const std::uint8_t> Filler() const override { return {&kCarriageReturn, 1}; }
    std::size_t Encode(const CanFrame& frame, std::uint8_t (&out)[ucan::PacketWriter::kMaxWrite]) const override;
    void ResetDecoder() override { decoder_.Reset(); }
    void Feed(const std::uint8_t* bytes, std::size_t count, ucan::ReceivedFrames& frames) override;

private:
    static std::span<const std::uint8_t> Bytes(std::string_view text) {
        return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
    }

    LineDecoder decoder_;
};

// The driver of this process.
ucan::SerialLinkDriver& Driver();

}  // namespace slcan
