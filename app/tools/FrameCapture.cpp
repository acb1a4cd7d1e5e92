/*
 * Queues captured frames under one mutex. Push stamps each frame with the wall-clock time and
 * appends it, or counts it as dropped once the queue is full. TakeAll swaps the whole queue out,
 * and the counters can be read at any time.
 */
#include "app/tools/FrameCapture.h"

#include <chrono>

namespace tessaline {

FrameCapture::FrameCapture(std::size_t capacity, const Clock& clock) : capacity_(capacity), clock_(clock) {
    // Reserving up front means Push never reallocates until the capacity is reached.
    ucan::MutexLock lock(lock_);
    frames_.reserve(capacity);
}

void FrameCapture::Push(const CanFrame& frame, FrameDirection direction) {
    // The clock is read before the lock is taken, which keeps the time the lock is held short.
    const auto now = clock_.WallNow().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    ucan::MutexLock lock(lock_);
    if (frames_.size() >= capacity_) {
        ++dropped_;
        return;
    }
    frames_.push_back({frame, direction, micros});
    ++captured_;
}

void FrameCapture::TakeAll(std::vector<CapturedFrame>& batch) {
    batch.clear();
    // The batch is reserved to the full capacity, so that after the swap frames_ again has room
    // for a full queue without reallocating.
    if (batch.capacity() < capacity_) batch.reserve(capacity_);
    ucan::MutexLock lock(lock_);
    frames_.swap(batch);
}

std::uint64_t FrameCapture::Captured() const {
    ucan::MutexLock lock(lock_);
    return captured_;
}

std::uint64_t FrameCapture::Dropped() const {
    ucan::MutexLock lock(lock_);
    return dropped_;
}

}  // namespace tessaline
