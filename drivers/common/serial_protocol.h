// What one adapter protocol brings to the serial line driver: its settings file,
// the bytes that open and close the adapter, how a frame is written, and the
// decoder of what comes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "adapter_settings.h"
#include "packet_writer.h"
#include "received_frames.h"
#include "ucan.h"

namespace ucan {

class SerialProtocol {
public:
    virtual ~SerialProtocol() = default;

    // The port and bit rate, read at every InitHardware.
    virtual AdapterSettings ReadSettings() const = 0;
    // Sent by InitCan before the receive thread starts, and by DeinitCan once it
    // has stopped; each at most PacketWriter::kMaxWrite bytes.
    virtual std::span<const std::uint8_t> OpenSequence() const = 0;
    virtual std::span<const std::uint8_t> CloseSequence() const = 0;
    // What makes the adapter drop a packet that a stalled write cut short.
    virtual std::span<const std::uint8_t> Filler() const = 0;
    // The bytes that carry frame to the adapter; returns their count.
    virtual std::size_t Encode(const CanFrame& frame, std::uint8_t (&out)[PacketWriter::kMaxWrite]) const = 0;

    // Back to the start of the input. Only while no receive thread runs.
    virtual void ResetDecoder() = 0;
    // Receive thread only: decodes bytes and delivers every complete frame.
    virtual void Feed(const std::uint8_t* bytes, std::size_t count, ReceivedFrames& frames) = 0;
};

}  // namespace ucan
