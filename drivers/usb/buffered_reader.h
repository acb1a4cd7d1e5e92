// Reads a device on a thread of its own into a buffer. libftdi1 and a serial
// line offer neither a count of received bytes nor a notification when bytes
// arrive; the buffer gives both: its size is the receive-queue count, and each
// arrival signals the notification event.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "annotated_mutex.h"
#include "receive_thread.h"

namespace halvend {

class BufferedReader {
public:
    // Reads what the device has into bytes (capacity given), waiting briefly or
    // until stopFd becomes readable: the count read, 0 when nothing came, below 0
    // when the device has failed for good.
    using Source = std::function<long(std::uint8_t* bytes, std::size_t capacity, int stopFd)>;

    // Far more than the adapter sends between two passes of the receive thread.
    static constexpr std::size_t kCapacity = 64 * 1024;

    ~BufferedReader() { Stop(); }

    // Starts reading from source; false when no thread can be started.
    bool Start(Source source) EXCLUDES(lock_);
    void Stop();

    // The bytes waiting; false once the device has failed.
    bool Queued(std::size_t& count) const EXCLUDES(lock_);
    // Signals eventFd (-1: nobody) whenever bytes arrive.
    void SetNotification(int eventFd) EXCLUDES(lock_);
    // Takes up to count bytes, waiting up to timeout for the first of them.
    std::size_t Take(std::uint8_t* bytes, std::size_t count, std::chrono::milliseconds timeout) EXCLUDES(lock_);
    // Drops whatever is waiting.
    void Clear() EXCLUDES(lock_);

private:
    void Loop(const Source& source, int stopFd) EXCLUDES(lock_);

    mutable ucan::Mutex lock_;
    ucan::CondVar arrived_;
    std::deque<std::uint8_t> buffer_ GUARDED_BY(lock_);
    bool failed_ GUARDED_BY(lock_) = false;
    int notifyFd_ GUARDED_BY(lock_) = -1;
    ucan::ReceiveThread thread_;
};

}  // namespace halvend
