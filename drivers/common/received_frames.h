// The receiving end that every driver shares behind UcanReadCanMsg: each frame a
// driver takes from its adapter is stamped with the tick count, queued, and
// announced through the event callback on the receive thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "receive_queue.h"
#include "ucan.h"

namespace ucan {

class ReceivedFrames {
public:
    void SetEventCallback(UcanEventCallback callback) { eventCallback_.store(callback); }

    // Empties the queue. Only while no receive thread runs.
    void Clear() {
        queue_.Clear();
        droppedPackets_.store(0);
    }

    // Receive thread only: stamps frame with the tick count, queues it and, once
    // queued, announces it with event 2.
    void Deliver(CanFrame frame);

    // Receive thread only: tells the caller that the status word changed (event 3).
    void AnnounceStatus() const {
        if (const UcanEventCallback callback = eventCallback_.load()) callback(0, UCAN_EVENT_STATUS);
    }

    // The oldest queued frame, in any state: 0, or 0x80 (record untouched) when
    // none; a single reader at a time.
    UcanResult Read(CanFrame* frame);

    // Receive thread only: count adapter packets that were no frame (too short or
    // too long) and tells the caller that the status word changed.
    void NoteDroppedPackets(std::size_t count) {
        droppedPackets_.fetch_add(count);
        AnnounceStatus();
    }

    // The status word: 0, or "RcvQueue overrun" (0x0040) when the queue dropped
    // frames since the last status; UsbStatus counts the packets dropped since the
    // last status (up to 0xFFFF, the rest in the next). A lost frame is never silent.
    UcanStatus Status() {
        UcanStatus status{};
        if (queue_.TakeOverrun()) status.CanStatus = kReceiveQueueOverrun;
        const std::size_t dropped = std::min<std::size_t>(droppedPackets_.load(), 0xFFFF);
        droppedPackets_.fetch_sub(dropped);
        status.UsbStatus = static_cast<std::uint16_t>(dropped);
        return status;
    }
    static constexpr std::uint16_t kReceiveQueueOverrun = 0x0040;

private:
    ReceiveQueue queue_;
    std::atomic<UcanEventCallback> eventCallback_{nullptr};
    std::atomic<std::size_t> droppedPackets_{0};
};

}  // namespace ucan
