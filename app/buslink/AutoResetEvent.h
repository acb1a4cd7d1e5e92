// An event that stays set until one waiter takes it, then resets itself.
#pragma once

#include <chrono>
#include <utility>

#include "annotated_mutex.h"

namespace tessaline {

class AutoResetEvent {
public:
    void Set() EXCLUDES(lock_) {
        {
            ucan::MutexLock lock(lock_);
            set_ = true;
        }
        changed_.NotifyOne();
    }

    // Takes the event if it is set; never waits.
    bool TryTake() EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        return std::exchange(set_, false);
    }

    // Waits up to timeout for the event; true when it was taken.
    bool Wait(std::chrono::milliseconds timeout) EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        if (!changed_.WaitFor(lock_, timeout, [this]() REQUIRES(lock_) { return set_; })) return false;
        set_ = false;
        return true;
    }

private:
    ucan::Mutex lock_;
    ucan::CondVar changed_;
    bool set_ GUARDED_BY(lock_) = false;
};

}  // namespace tessaline
