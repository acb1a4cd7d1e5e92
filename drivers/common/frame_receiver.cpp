/*
 * Turns decoded adapter packets into delivered frames and counts the rest as dropped; Restart
 * resets a receiver's queue and its decoder together.
 */
#include "frame_receiver.h"

namespace ucan {

void FeedPackets(PacketDecoder& decoder, const std::uint8_t* bytes, std::size_t count, ReceivedFrames& frames) {
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!decoder.Feed(bytes[i])) continue;
        // Too short to hold an identifier: no frame is made up from it.
        const bool whole = decoder.Size() >= kPacketHeaderBytes;
        const CanFrame frame = whole ? PacketToFrame(decoder.Packet(), decoder.Size(), 0) : CanFrame{};
        decoder.Consume();
        if (whole) {
            frames.Deliver(frame);
        } else {
            ++dropped;
        }
    }
    // Packets the decoder discarded itself are added here, so one status announcement covers the
    // whole call.
    dropped += decoder.TakeDiscarded();
    if (dropped > 0) frames.NoteDroppedPackets(dropped);
}

// Clearing the queue also zeroes the dropped-packet count.
void FrameReceiver::Restart() {
    frames_.Clear();
    decoder_.Reset();
}

}  // namespace ucan
