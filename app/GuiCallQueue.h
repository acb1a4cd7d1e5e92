// Calls that other threads need run on one thread: the GUI thread of a window, or
// the main thread of a tool or a test that plays it. The thread that makes the
// queue owns it. A caller on another thread waits until the owner runs its call,
// or until the queue is shut down, when the call is dropped: a worker is never held
// up by an owner that is closing.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <thread>
#include <utility>

#include "annotated_mutex.h"

namespace tessaline {

class GuiCallQueue {
public:
    // wake, when given, is called on the caller's thread each time a call starts
    // waiting, without the queue's lock: an owner that waits on something else (an
    // event loop) is told to run RunWaiting.
    explicit GuiCallQueue(std::function<void()> wake = {}) : wake_(std::move(wake)) {}

    // Runs call on the owner thread: at once when called there, otherwise once the
    // owner runs the waiting calls. Returns when it has run or was dropped.
    void Run(const std::function<void()>& call) EXCLUDES(lock_) {
        if (OnOwnerThread()) {
            call();
            return;
        }
        State state = State::Queued;
        {
            ucan::MutexLock lock(lock_);
            if (shutDown_) return;
            waiting_.push_back({&call, &state});
        }
        changed_.NotifyAll();
        if (wake_) wake_();
        ucan::MutexLock lock(lock_);
        // A call that has started is waited for even after a shutdown: the owner
        // still uses it and this caller's state.
        changed_.Wait(lock_, [&]() REQUIRES(lock_) {
            return state == State::Done || (shutDown_ && state == State::Queued);
        });
    }

    // Owner only: runs the calls waiting now, oldest first.
    void RunWaiting() EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        while (!waiting_.empty()) {
            const Waiting next = waiting_.front();
            waiting_.pop_front();
            *next.state = State::Running;
            lock_.Unlock();
            (*next.call)();
            lock_.Lock();
            *next.state = State::Done;
            changed_.NotifyAll();
        }
    }

    // Waits up to timeout for a call to wait; true when one does.
    bool WaitForCall(std::chrono::milliseconds timeout) EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        return changed_.WaitFor(lock_, timeout, [&]() REQUIRES(lock_) { return !waiting_.empty() || shutDown_; }) &&
               !shutDown_;
    }

    // Drops the waiting calls and every later one, releasing their callers.
    void ShutDown() EXCLUDES(lock_) {
        {
            ucan::MutexLock lock(lock_);
            shutDown_ = true;
            waiting_.clear();
        }
        changed_.NotifyAll();
    }

    bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

private:
    enum class State { Queued, Running, Done };
    // Both point into the waiting caller's frame; its state is guarded by lock_.
    struct Waiting {
        const std::function<void()>* call;
        State* state;
    };

    const std::thread::id owner_ = std::this_thread::get_id();
    const std::function<void()> wake_;
    ucan::Mutex lock_;
    ucan::CondVar changed_;
    std::deque<Waiting> waiting_ GUARDED_BY(lock_);
    bool shutDown_ GUARDED_BY(lock_) = false;
};

}  // namespace tessaline
