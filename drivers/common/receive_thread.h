// A driver's receive thread with its stop signal: the loop waits on the signal's
// descriptor next to its own input, so a stop request made while it was busy is
// still seen at its next wait.
#pragma once

#include <functional>
#include <optional>
#include <thread>

#include "stop_signal.h"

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
        stop_ = StopSignal::Create();
        if (!stop_) return false;
        thread_ = std::thread([loop = std::move(loop), stopFd = stop_->fd()] { loop(stopFd); });
        return true;
    }

    // Asks the loop to end and waits until it has. Never from the thread itself.
    void Stop() {
        if (thread_.joinable()) {
            stop_->Raise();
            thread_.join();
        }
        stop_.reset();
    }

private:
    std::thread thread_;
    std::optional<StopSignal> stop_;
};

}  // namespace ucan
