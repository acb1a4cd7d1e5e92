// Frames on their way to the adapter: senders put them in a bounded queue without
// waiting, and the connection's writer thread hands them to the driver in order. A
// driver may wait seconds on an adapter that takes nothing; no sender, least of all
// the GUI thread, waits with it. A frame that finds the queue full is refused and
// counted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <thread>

#include "annotated_mutex.h"
#include "ucan.h"

namespace tessaline {

class FrameSender {
public:
    // Far more than a scan or a read of every register asks at once.
    static constexpr std::size_t kCapacity = 512;

    enum class Queued { Yes, Full, Stopped };

    FrameSender() = default;
    ~FrameSender() { Stop(std::chrono::milliseconds(0)); }
    FrameSender(const FrameSender&) = delete;
    FrameSender& operator=(const FrameSender&) = delete;

    // Starts the writer thread, which calls write for every frame, oldest first.
    void Start(std::function<void(CanFrame&)> write) EXCLUDES(lock_);
    // Lets the writer finish the frames queued now for up to flushLimit, then stops
    // it: frames still queued are dropped and counted, a write under way ends first.
    void Stop(std::chrono::milliseconds flushLimit) EXCLUDES(lock_);

    // Never waits: Full (counted) when kCapacity frames wait, Stopped without a writer.
    Queued Push(const CanFrame& frame) EXCLUDES(lock_);
    // Waits up to timeout until every frame queued so far has been written.
    bool WaitUntilSent(std::chrono::milliseconds timeout) EXCLUDES(lock_);
    // Frames refused by a full queue or left unsent by Stop, since construction.
    std::uint64_t Refused() const EXCLUDES(lock_);

private:
    void Run(const std::function<void(CanFrame&)>& write) EXCLUDES(lock_);

    mutable ucan::Mutex lock_;
    ucan::CondVar changed_;
    std::deque<CanFrame> frames_ GUARDED_BY(lock_);
    bool running_ GUARDED_BY(lock_) = false;  // frames are taken
    bool writing_ GUARDED_BY(lock_) = false;  // one is with the driver
    std::uint64_t refused_ GUARDED_BY(lock_) = 0;
    std::thread thread_;  // started and joined by the connection's owner thread
};

}  // namespace tessaline
