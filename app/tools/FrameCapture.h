// Every frame the workbench sends or receives, kept for a writer on another thread.
// Push runs on the driver's receive thread for each frame it reads, so it holds the
// lock only to append a copy and never waits for the writer; beyond the capacity
// frames are dropped and counted. The writer takes everything queued in one swap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "annotated_mutex.h"
#include "app/Clock.h"
#include "app/UserPort.h"
#include "ucan.h"

namespace tessaline {

struct CapturedFrame {
    CanFrame frame;
    FrameDirection direction;
    std::int64_t wallMicros;  // microseconds since the Unix epoch when it was seen
};

class FrameCapture {
public:
    // About one second of a saturated 1 Mbit/s bus, many times over.
    static constexpr std::size_t kDefaultCapacity = 1u << 18;

    // clock stamps every frame with its calendar time.
    explicit FrameCapture(std::size_t capacity = kDefaultCapacity, const Clock& clock = SystemClock());

    void Push(const CanFrame& frame, FrameDirection direction) EXCLUDES(lock_);
    // Swaps the queued frames into batch (which is emptied first, keeping its room),
    // oldest first.
    void TakeAll(std::vector<CapturedFrame>& batch) EXCLUDES(lock_);

    std::uint64_t Captured() const EXCLUDES(lock_);
    std::uint64_t Dropped() const EXCLUDES(lock_);

private:
    const std::size_t capacity_;
    const Clock& clock_;
    mutable ucan::Mutex lock_;
    std::vector<CapturedFrame> frames_ GUARDED_BY(lock_);
    std::uint64_t captured_ GUARDED_BY(lock_) = 0;
    std::uint64_t dropped_ GUARDED_BY(lock_) = 0;
};

}  // namespace tessaline
