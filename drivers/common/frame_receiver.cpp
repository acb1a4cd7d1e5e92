#include "frame_receiver.h"

namespace ucan {

void FeedPackets(PacketDecoder& decoder, const std::uint8_t* bytes, std::size_t count, ReceivedFrames& frames) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!decoder.Feed(bytes[i])) continue;
        const CanFrame frame = PacketToFrame(decoder.Packet(), decoder.Size(), 0);
        decoder.Consume();
        frames.Deliver(frame);
    }
}

void FrameReceiver::Restart() {
    frames_.Clear();
    decoder_.Reset();
}

}  // namespace ucan
