// The thread of one block transfer: started at the lowest priority when the worker
// is created, waited for and released by its creator.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

#include "annotated_mutex.h"
#include "app/Clock.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/buslink/TransferBuffer.h"

namespace tessaline {

enum class TransferResult : std::uint32_t { Done = 0, TimedOut = 1, Refused = 2 };

// What a transfer works through; all of it outlives the worker.
struct TransferPath {
    BusLink& link;
    ReceiveDispatch& dispatch;
    TransferBuffer& buffer;
    Clock& clock;
};

class TransferWorker {
public:
    virtual ~TransferWorker() = default;
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Blocks until the transfer has ended; returns its result.
    TransferResult WaitFor();
    // True once the transfer has ended: WaitFor then returns at once.
    bool Finished() const;
    // Waits up to timeout for the end of the transfer; true when it has ended.
    bool WaitUntilFinished(std::chrono::milliseconds timeout) const;
    // Payload bytes received or acknowledged so far, for a progress display on
    // another thread.
    std::size_t BytesMoved() const { return bytesMoved_.load(std::memory_order_relaxed); }

protected:
    TransferWorker(TransferPath path, std::uint8_t nodeAddress, std::uint8_t blockRegister,
                   std::chrono::milliseconds idle, std::chrono::milliseconds total);
    // Asks the thread to end and joins it; derived destructors call it first so the
    // thread never runs against a half-destroyed worker.
    void Stop();
    // Runs Execute on a thread of the lowest priority; called by the derived constructor.
    void Start();

    // The transfer loop; returns the result.
    virtual TransferResult Execute() = 0;

    // Starts the idle and total time; called before the first frame goes out, so
    // both count from the request.
    void StartDeadlines();
    // The transfer loop shared by both directions: waits up to 50 ms at a time for "CANAllMsg" and hands every queued frame of that
    // pass to onFrame, until onFrame returns false, a deadline passes or the worker
    // is released. Frames behind the end of a transfer are discarded. Returns false
    // when a deadline ended it.
    template <typename OnFrame>
    bool Pump(OnFrame&& onFrame) {
        bool running = true;
        while (!terminate_.load(std::memory_order_acquire) && running) {
            path_.dispatch.canAllMsg.Wait(std::chrono::milliseconds(50));
            if (DeadlinePassed()) return false;
            path_.dispatch.rxQueue.TakeAll([&](const CanFrame& frame) {
                if (running) running = onFrame(frame);
            });
        }
        return true;
    }
    // Called for every frame that moves the transfer on, before answering it, so
    // the new deadline counts from the frame.
    void RestartIdleDeadline() { idleDeadline_ = path_.clock.Now() + idleTimeout_; }
    void CountBytesMoved(std::size_t count) { bytesMoved_.fetch_add(count, std::memory_order_relaxed); }

    TransferPath path_;
    const std::uint8_t node_;
    const std::uint8_t reg_;

private:
    bool DeadlinePassed() const;

    const std::chrono::milliseconds idleTimeout_;
    const std::chrono::milliseconds totalTimeout_;
    std::atomic<bool> terminate_{false};
    std::atomic<std::size_t> bytesMoved_{0};
    mutable ucan::Mutex finishLock_;
    mutable ucan::CondVar finishedChanged_;
    bool finished_ GUARDED_BY(finishLock_) = false;
    TransferResult result_ = TransferResult::TimedOut;
    Clock::TimePoint idleDeadline_;
    Clock::TimePoint totalDeadline_;
    std::thread thread_;
};

}  // namespace tessaline
