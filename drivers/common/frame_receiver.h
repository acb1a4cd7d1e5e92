// The receiving half of the adapters that speak adapter packets: bytes from the
// adapter go through the packet decoder, and every complete packet becomes a
// received frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adapter_codec.h"
#include "received_frames.h"
#include "ucan.h"

namespace ucan {

// Decodes bytes with decoder; each complete packet is delivered to frames, and
// packets too short or too long to be a frame are counted there.
void FeedPackets(PacketDecoder& decoder, const std::uint8_t* bytes, std::size_t count, ReceivedFrames& frames);

class FrameReceiver {
public:
    void SetEventCallback(UcanEventCallback callback) { frames_.SetEventCallback(callback); }

    // Empties the queue and sets the decoder hunting. Only while no receive
    // thread runs.
    void Restart();

    // Receive thread only: decodes bytes; each complete packet is delivered.
    void Feed(const std::uint8_t* bytes, std::size_t count) { FeedPackets(decoder_, bytes, count, frames_); }

    UcanResult Read(CanFrame* frame) { return frames_.Read(frame); }
    UcanStatus Status() { return frames_.Status(); }

private:
    PacketDecoder decoder_;
    ReceivedFrames frames_;
};

}  // namespace ucan
