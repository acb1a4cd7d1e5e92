// A driver's receive thread with its stop signal: the loop waits on the signal's
// descriptor next to its own input, so a stop request made while it was busy is
// still seen at its next wait.
#pragma once

#include <poll.h>

#include <array>
#include <cerrno>
#include <functional>
#include <optional>
#include <thread>

#include "event_fd.h"

namespace ucan {

// The body of a receive loop: waits for input on fd or the stop signal; calls
// readable() whenever fd has input (or an error to read), which returns false once
// the source has gone. A source that has gone would wake every wait at once: from
// then on only the stop signal is waited for. Returns when the stop is signalled.
inline void ReadUntilStopped(int fd, int stopFd, const std::function<bool()>& readable) {
    std::array<pollfd, 2> waits{{{stopFd, POLLIN, 0}, {fd, POLLIN, 0}}};
    nfds_t watched = waits.size();
    for (;;) {
        if (poll(waits.data(), watched, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[0].revents != 0) return;
        if (watched == 1) continue;
        const short events = waits[1].revents;
        if (events & (POLLIN | POLLERR)) {
            if (!readable()) watched = 1;
        } else if (events & (POLLHUP | POLLNVAL)) {
            watched = 1;
        }
    }
}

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
