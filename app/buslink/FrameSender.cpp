/*
 * Runs one writer thread per Start, which takes frames from a bounded deque and passes each to the
 * write function. The state moves from Idle to Running to Finishing to Ended, and Join sets it
 * back to Idle. Push, WaitUntilSent and the writer meet on lock_ and changed_, which is notified
 * whenever the queue, writing_ or the state changes.
 */
#include "app/buslink/FrameSender.h"

#include <pthread.h>

#include <utility>

namespace tessaline {

void FrameSender::Start(std::function<void(CanFrame&)> write) {
    // With a zero flush limit, frames left by an earlier writer are dropped and counted as
    // refused.
    Stop(std::chrono::milliseconds(0));
    {
        ucan::MutexLock lock(lock_);
        state_ = State::Running;
    }
    thread_ = std::thread([this, write = std::move(write)] { Run(write); });
}

void FrameSender::Finish(std::chrono::milliseconds flushLimit, std::function<void()> afterLast) {
    {
        ucan::MutexLock lock(lock_);
        // A second Finish neither moves the deadline nor replaces afterLast.
        if (state_ != State::Running) return;
        state_ = State::Finishing;
        deadline_ = std::chrono::steady_clock::now() + flushLimit;
        afterLast_ = std::move(afterLast);
    }
    changed_.NotifyAll();
}

bool FrameSender::Finishing() const {
    ucan::MutexLock lock(lock_);
    return state_ == State::Finishing;
}

void FrameSender::Join() {
    {
        ucan::MutexLock lock(lock_);
        // A Running writer is never joined here, so Join cannot wait on a thread nobody told to
        // stop.
        if (state_ != State::Finishing && state_ != State::Ended) return;
    }
    thread_.join();
    ucan::MutexLock lock(lock_);
    state_ = State::Idle;
}

void FrameSender::Stop(std::chrono::milliseconds flushLimit) {
    Finish(flushLimit, {});
    Join();
}

FrameSender::Queued FrameSender::Push(const CanFrame& frame) {
    {
        ucan::MutexLock lock(lock_);
        if (state_ != State::Running) return Queued::Stopped;
        if (frames_.size() >= kCapacity) {
            ++refused_;
            return Queued::Full;
        }
        frames_.push_back(frame);
    }
    changed_.NotifyAll();
    return Queued::Yes;
}

bool FrameSender::WaitUntilSent(std::chrono::milliseconds timeout) {
    ucan::MutexLock lock(lock_);
    // writing_ counts too, since a frame leaves the queue before it reaches the driver.
    return changed_.WaitFor(lock_, timeout, [&]() REQUIRES(lock_) { return frames_.empty() && !writing_; });
}

std::uint64_t FrameSender::Refused() const {
    ucan::MutexLock lock(lock_);
    return refused_;
}

void FrameSender::Run(const std::function<void(CanFrame&)>& write) {
    pthread_setname_np(pthread_self(), "FrameSender");
    std::function<void()> afterLast;
    for (;;) {
        CanFrame frame;
        {
            ucan::MutexLock lock(lock_);
            writing_ = false;
            changed_.NotifyAll();
            changed_.Wait(lock_, [&]() REQUIRES(lock_) { return state_ != State::Running || !frames_.empty(); });
            // A write that hung past the deadline ends the flush: what waits behind it is dropped.
            const bool done = frames_.empty() || std::chrono::steady_clock::now() >= deadline_;
            // Example: with a 2000 ms limit and a write that blocks for 2500 ms, the deadline has
            // passed when the write returns, so every frame behind it is dropped.
            if (state_ != State::Running && done) {
                refused_ += frames_.size();
                frames_.clear();
                afterLast = std::exchange(afterLast_, nullptr);
                break;
            }
            frame = frames_.front();
            frames_.pop_front();
            writing_ = true;
        }
        // The lock is released here, so Push never waits on the driver.
        write(frame);
    }
    // afterLast runs before the state becomes Ended, so Join also waits for it to return.
    if (afterLast) afterLast();
    {
        ucan::MutexLock lock(lock_);
        state_ = State::Ended;
    }
    changed_.NotifyAll();
}

}  // namespace tessaline
