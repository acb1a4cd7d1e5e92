// The receiving end that every driver shares behind UcanReadCanMsg: each frame a
// driver takes from its adapter is stamped with the tick count, queued, and
// announced through the event callback on the receive thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "receive_queue.h"
#include "ucan.h"

namespace ucan {

class ReceivedFrames {
public:
    void SetEventCallback(UcanEventCallback callback) { eventCallback_.store(callback); }

    // Empties the queue. Only while no receive thread runs.
    void Clear() { queue_.Clear(); }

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

    // The status word: 0, or "RcvQueue overrun" (0x0040) when the queue dropped
    // frames since the last status; a lost frame is never silent.
    UcanStatus Status() {
        UcanStatus status{};
        if (queue_.TakeOverrun()) status.CanStatus = kReceiveQueueOverrun;
        return status;
    }
    static constexpr std::uint16_t kReceiveQueueOverrun = 0x0040;

private:
    ReceiveQueue queue_;
    std::atomic<UcanEventCallback> eventCallback_{nullptr};
};

}  // namespace ucan
