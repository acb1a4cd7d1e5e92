// A list of received frame copies with its own lock: appended by the receive drain,
// taken from the front by one consumer.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "annotated_mutex.h"
#include "ucan.h"

namespace tessaline {

class FrameQueue {
public:
    // Far more than any consumer lets pile up; beyond it new frames are dropped and
    // counted so that a stalled consumer cannot exhaust memory.
    static constexpr std::size_t kCapacity = 65536;

    void Push(const CanFrame& frame) EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        if (frames_.size() >= kCapacity) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        frames_.push_back(frame);
    }

    // One pass: moves every queued frame out under the lock, then hands each to
    // take(const CanFrame&), oldest first, with the lock released: the driver's
    // receive thread never waits for the consumer's work to push. Returns the count
    // taken.
    template <typename Take>
    std::size_t TakeAll(Take&& take) EXCLUDES(lock_) {
        const std::deque<CanFrame> batch = TakeBatch();
        for (const CanFrame& frame : batch) take(frame);
        return batch.size();
    }

    // The same pass for a caller that walks the frames itself: every queued frame,
    // oldest first, moved out under the lock.
    std::deque<CanFrame> TakeBatch() EXCLUDES(lock_) {
        std::deque<CanFrame> batch;
        ucan::MutexLock lock(lock_);
        batch.swap(frames_);
        return batch;
    }

    void Clear() EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        frames_.clear();
    }

    std::size_t Size() const EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        return frames_.size();
    }

    std::uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

private:
    mutable ucan::Mutex lock_;
    std::deque<CanFrame> frames_ GUARDED_BY(lock_);
    std::atomic<std::uint64_t> dropped_{0};
};

}  // namespace tessaline
