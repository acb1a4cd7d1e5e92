// Corvane: the serial adapter that speaks adapter packets, behind the Ucan entry
// points.
#pragma once

#include "adapter_codec.h"
#include "frame_receiver.h"
#include "serial_link_driver.h"
#include "serial_protocol.h"

namespace corvane {

// Adapter packets on the line: a single END opens, END ESC 0x01 closes, and
// CORVANE.INI names the port.
class PacketProtocol final : public ucan::SerialProtocol {
public:
    ucan::AdapterSettings ReadSettings() const override;
    std::span<const std::uint8_t> OpenSequence() const override { return {&ucan::kEnd, 1}; }
    std::span<const std::uint8_t> CloseSequence() const override { return ucan::kCloseSequence; }
    std::span<const std::uint8_t> Filler() const override { return ucan::PacketWriter::kPacketFiller; }
    std::size_t Encode(const CanFrame& frame, std::uint8_t (&out)[ucan::PacketWriter::kMaxWrite]) const override;
    void ResetDecoder() override { decoder_.Reset(); }
    void Feed(const std::uint8_t* bytes, std::size_t count, ucan::ReceivedFrames& frames) override {
        ucan::FeedPackets(decoder_, bytes, count, frames);
    }

private:
    ucan::PacketDecoder decoder_;
};

// The driver of this process.
ucan::SerialLinkDriver& Driver();

}  // namespace corvane
