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
    // Returns at once and refuses new frames from now on. The writer goes on with
    // the frames queued for up to flushLimit, drops and counts those still queued
    // then, runs afterLast on its own thread and ends. Nothing without a writer.
    void Finish(std::chrono::milliseconds flushLimit, std::function<void()> afterLast) EXCLUDES(lock_);
    // A writer told to finish has not run afterLast to its end yet.
    bool Finishing() const EXCLUDES(lock_);
    // Waits until a writer told to finish has ended: the flush limit, the write
    // under way and afterLast. Nothing when none was told to finish.
    void Join() EXCLUDES(lock_);
    // Finish without a last call, and Join.
    void Stop(std::chrono::milliseconds flushLimit) EXCLUDES(lock_);

    // Never waits: Full (counted) when kCapacity frames wait, Stopped without a writer.
    Queued Push(const CanFrame& frame) EXCLUDES(lock_);
    // Waits up to timeout until every frame queued so far has been written.
    bool WaitUntilSent(std::chrono::milliseconds timeout) EXCLUDES(lock_);
    // Frames refused by a full queue or left unsent by Finish, since construction.
    std::uint64_t Refused() const EXCLUDES(lock_);

private:
    enum class State {
        Idle,       // no writer
        Running,    // frames are taken
        Finishing,  // the queue is let out until the deadline, then afterLast runs
        Ended,      // afterLast has returned; the thread is to be joined
    };
    void Run(const std::function<void(CanFrame&)>& write) EXCLUDES(lock_);

    mutable ucan::Mutex lock_;
    ucan::CondVar changed_;
    std::deque<CanFrame> frames_ GUARDED_BY(lock_);
    State state_ GUARDED_BY(lock_) = State::Idle;
    bool writing_ GUARDED_BY(lock_) = false;  // one is with the driver
    std::chrono::steady_clock::time_point deadline_ GUARDED_BY(lock_);
    std::function<void()> afterLast_ GUARDED_BY(lock_);
    std::uint64_t refused_ GUARDED_BY(lock_) = 0;
    std::thread thread_;  // started and joined by the connection's owner thread
};

}  // namespace tessaline
