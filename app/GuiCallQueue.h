// Calls that other threads need run on one thread: the GUI thread of a window, or
// the main thread of a tool or a test that plays it. The thread that makes the
// queue owns it. A caller on another thread waits until the owner runs its call,
// or until the queue is shut down, when the call is dropped: a worker is never held
// up by an owner that is closing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessaline {

class GuiCallQueue {
public:
    // Runs call on the owner thread: at once when called there, otherwise once the
    // owner runs the waiting calls. Returns when it has run or was dropped.
    void Run(const std::function<void()>& call) {
        if (OnOwnerThread()) {
            call();
            return;
        }
        std::unique_lock lock(lock_);
        if (shutDown_) return;
        bool done = false;
        waiting_.push_back({&call, &done});
        changed_.notify_all();
        changed_.wait(lock, [&] { return done || shutDown_; });
    }

    // Owner only: runs the calls waiting now, oldest first.
    void RunWaiting() {
        std::unique_lock lock(lock_);
        while (!waiting_.empty()) {
            const Waiting next = waiting_.front();
            waiting_.pop_front();
            lock.unlock();
            (*next.call)();
            lock.lock();
            *next.done = true;
            changed_.notify_all();
        }
    }

    // Waits up to timeout for a call to wait; true when one does.
    bool WaitForCall(std::chrono::milliseconds timeout) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, timeout, [&] { return !waiting_.empty() || shutDown_; }) && !shutDown_;
    }

    // Drops the waiting calls and every later one, releasing their callers.
    void ShutDown() {
        {
            std::lock_guard lock(lock_);
            shutDown_ = true;
            waiting_.clear();
        }
        changed_.notify_all();
    }

    bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }

private:
    struct Waiting {
        const std::function<void()>* call;
        bool* done;
    };

    const std::thread::id owner_ = std::this_thread::get_id();
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Waiting> waiting_;
    bool shutDown_ = false;
};

}  // namespace tessaline
