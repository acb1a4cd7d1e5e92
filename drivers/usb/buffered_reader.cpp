/*
 * Runs a thread that reads from a Source into a shared buffer that other threads count, wait on
 * and take from. Loop appends each chunk under lock_, then signals the notification eventfd and
 * arrived_. A negative read marks the reader failed, wakes all waiters and ends the thread.
 */
#include "buffered_reader.h"

#include <poll.h>

#include <algorithm>
#include <array>

#include "event_fd.h"

namespace halvend {

namespace {

// A zero timeout makes this a non-blocking check for stop.
bool Raised(int stopFd) {
    pollfd stop{stopFd, POLLIN, 0};
    return poll(&stop, 1, 0) > 0;
}

}  // namespace

bool BufferedReader::Start(Source source) {
    {
        // Bytes and a failure left from an earlier run are cleared before the thread starts.
        ucan::MutexLock lock(lock_);
        buffer_.clear();
        failed_ = false;
    }
    return thread_.Start([this, source = std::move(source)](int stopFd) { Loop(source, stopFd); });
}

void BufferedReader::Stop() { thread_.Stop(); }

void BufferedReader::Loop(const Source& source, int stopFd) {
    std::array<std::uint8_t, 512> chunk;
    while (!Raised(stopFd)) {
        const long count = source(chunk.data(), chunk.size(), stopFd);
        if (count == 0) continue;
        ucan::MutexLock lock(lock_);
        if (count < 0) {
            // Wakes the receive thread too, so that its next status query finds
            // the device gone without waiting for a write.
            failed_ = true;
            if (notifyFd_ >= 0) ucan::EventFd::Set(notifyFd_);
            arrived_.NotifyAll();
            return;
        }
        // Overflow is dropped: with 65,300 bytes queued and 512 read, room is 236 and 276 bytes
        // are lost.
        const std::size_t room = kCapacity - std::min(kCapacity, buffer_.size());
        buffer_.insert(buffer_.end(), chunk.begin(), chunk.begin() + static_cast<long>(std::min<std::size_t>(count, room)));
        if (notifyFd_ >= 0) ucan::EventFd::Set(notifyFd_);
        arrived_.NotifyAll();
    }
}

bool BufferedReader::Queued(std::size_t& count) const {
    ucan::MutexLock lock(lock_);
    count = buffer_.size();
    return !failed_;
}

void BufferedReader::SetNotification(int eventFd) {
    ucan::MutexLock lock(lock_);
    notifyFd_ = eventFd;
}

std::size_t BufferedReader::Take(std::uint8_t* bytes, std::size_t count, std::chrono::milliseconds timeout) {
    ucan::MutexLock lock(lock_);
    // The wait ends on data, failure or timeout; the last two can return 0.
    arrived_.WaitFor(lock_, timeout, [&]() REQUIRES(lock_) { return !buffer_.empty() || failed_; });
    const std::size_t n = std::min(count, buffer_.size());
    std::copy_n(buffer_.begin(), n, bytes);
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<long>(n));
    return n;
}

void BufferedReader::Clear() {
    ucan::MutexLock lock(lock_);
    buffer_.clear();
}

}  // namespace halvend
