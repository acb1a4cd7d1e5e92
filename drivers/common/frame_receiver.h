// The receiving half that both adapter drivers share: bytes from the adapter go
// through the packet decoder, and every complete packet becomes a frame in the
// receive queue, announced through the event callback on the receive thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "adapter_codec.h"
#include "receive_queue.h"
#include "ucan.h"

namespace ucan {

class FrameReceiver {
public:
    void SetEventCallback(UcanEventCallback callback) { eventCallback_.store(callback); }

    // Empties the queue and sets the decoder hunting. Only while no receive
    // thread runs.
    void Restart();

    // Receive thread only: decodes bytes; each complete packet is stamped with
    // the tick count, queued, and announced with event 2 once queued.
    void Feed(const std::uint8_t* bytes, std::size_t count);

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
    PacketDecoder decoder_;
    ReceiveQueue queue_;
    std::atomic<UcanEventCallback> eventCallback_{nullptr};
};

}  // namespace ucan
