#include "frame_receiver.h"

#include <chrono>

namespace ucan {

namespace {

// The millisecond tick count that stamps received frames; wraps at 2^32.
std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

void FrameReceiver::Restart() {
    queue_.Clear();
    decoder_.Reset();
}

void FrameReceiver::Feed(const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!decoder_.Feed(bytes[i])) continue;
        const CanFrame frame = PacketToFrame(decoder_.Packet(), decoder_.Size(), TickCount());
        decoder_.Consume();
        if (!queue_.Push(frame)) continue;
        if (const UcanEventCallback callback = eventCallback_.load()) callback(0, UCAN_EVENT_RECEIVE);
    }
}

UcanResult FrameReceiver::Read(CanFrame* frame) {
    if (frame == nullptr) return UCAN_WARN_NULL_POINTER;
    return queue_.Pop(*frame) ? UCAN_OK : UCAN_WARN_NO_DATA;
}

}  // namespace ucan
