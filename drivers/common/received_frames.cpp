/*
 * Stamps each delivered frame with a millisecond tick, queues it, announces it through the
 * callback once queued, and hands frames out to readers.
 */
#include "received_frames.h"

#include <chrono>

namespace ucan {

namespace {

// The millisecond tick count that stamps received frames; wraps at 2^32.
std::uint32_t TickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // Truncating to 32 bits makes the stamp wrap every 2^32 ms, about 49.7 days.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

void ReceivedFrames::Deliver(CanFrame frame) {
    frame.Time = TickCount();
    // A frame the queue refuses raises no receive event.
    if (!queue_.Push(frame)) return;
    if (const UcanEventCallback callback = eventCallback_.load()) callback(0, UCAN_EVENT_RECEIVE);
}

UcanResult ReceivedFrames::Read(CanFrame* frame) {
    if (frame == nullptr) return UCAN_WARN_NULL_POINTER;
    return queue_.Pop(*frame) ? UCAN_OK : UCAN_WARN_NO_DATA;
}

}  // namespace ucan
