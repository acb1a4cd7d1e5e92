/*
 * Records every driver event and connection callback in one process-wide log behind a single
 * mutex. One condition variable wakes all waiters: WaitForCount, WaitForConnectCount and
 * WaitUntilHeld each wait on it for their own condition, and every change notifies it. HoldNext
 * arms a one-shot stop. The next Record, running on the driver's thread, sets held_ and waits
 * until Release clears it, which lets a test keep that thread inside the callback.
 */
#include "event_log.h"

#include <unistd.h>

namespace tessaline::testing {

EventLog& EventLog::Instance() {
    static EventLog log;
    return log;
}

void EventLog::Callback(UcanHandle handle, std::uint8_t event) { Instance().Record(handle, event); }

void EventLog::Record(UcanHandle handle, std::uint8_t event) {
    std::unique_lock lock(lock_);
    // gettid is stored beside the std::thread id to give the kernel's number for the calling
    // thread.
    events_.push_back({handle, event, std::this_thread::get_id(), gettid()});
    // holdNext_ is cleared at once, so only one callback is held per HoldNext.
    if (holdNext_) {
        holdNext_ = false;
        held_ = true;
        changed_.notify_all();
        // The wait releases lock_, so other threads can still record, count or call Release while
        // this thread is held.
        changed_.wait(lock, [&] { return !held_; });
    }
    changed_.notify_all();
}

void EventLog::ConnectCallback(std::uint8_t event, std::uint32_t param) {
    EventLog& log = Instance();
    {
        std::lock_guard lock(log.lock_);
        log.connectEvents_.push_back({event, param});
    }
    log.changed_.notify_all();
}

// Returns false if fewer than count connection events have arrived when the timeout runs out.
bool EventLog::WaitForConnectCount(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, timeout, [&] { return connectEvents_.size() >= count; });
}

std::vector<ConnectEvent> EventLog::ConnectEvents() const {
    std::lock_guard lock(lock_);
    return connectEvents_;
}

// Clears held_ without notifying; Release is the call that wakes a held callback.
void EventLog::Reset() {
    std::lock_guard lock(lock_);
    events_.clear();
    connectEvents_.clear();
    holdNext_ = false;
    held_ = false;
}

std::vector<DriverEvent> EventLog::Events() const {
    std::lock_guard lock(lock_);
    return events_;
}

std::size_t EventLog::Count() const {
    std::lock_guard lock(lock_);
    return events_.size();
}

bool EventLog::WaitForCount(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
}

void EventLog::HoldNext() {
    std::lock_guard lock(lock_);
    holdNext_ = true;
}

bool EventLog::WaitUntilHeld(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(lock_);
    return changed_.wait_for(lock, timeout, [&] { return held_; });
}

// Notifies after the lock is dropped, so the woken callback can take lock_ at once.
void EventLog::Release() {
    {
        std::lock_guard lock(lock_);
        held_ = false;
    }
    changed_.notify_all();
}

}  // namespace tessaline::testing
