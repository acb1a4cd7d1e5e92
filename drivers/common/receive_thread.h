// A driver's receive thread with its stop signal: the loop waits on the signal's
// descriptor next to its own input, so a stop request made while it was busy is
// still seen at its next wait.
#pragma once

#include <functional>
#include <optional>
#include <thread>

#include "event_fd.h"

namespace ucan {

class ReceiveThread {
public:
    ReceiveThread() = default;
    ~ReceiveThread() { Stop(); }
    ReceiveThread(const ReceiveThread&) = delete;
    ReceiveThread& operator=(const ReceiveThread&) = delete;

    // Runs loop(stopFd) on a new thread; the loop returns once stopFd is readable.
    // False when no stop signal can be made. Only while stopped.
    bool Start(std::function<void(int stopFd)> loop) {
        stop_ = EventFd::Create();
        if (!stop_) return false;
        thread_ = std::thread([loop = std::move(loop), stopFd = stop_->fd()] { loop(stopFd); });
        return true;
    }

    // Asks the loop to end and waits until it has. Never from the thread itself.
    void Stop() {
        if (thread_.joinable()) {
            stop_->Set();
            thread_.join();
        }
        stop_.reset();
    }

private:
    std::thread thread_;
    std::optional<EventFd> stop_;
};

}  // namespace ucan
