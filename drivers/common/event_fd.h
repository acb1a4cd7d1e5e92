// An event a thread can wait for in poll next to its other descriptors, on an
// eventfd. Once set it stays readable until drained: a stop request raised while
// the receive thread was busy is not lost, and the USB driver's receive event
// resets when its thread drains it after waking.
#pragma once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <utility>

namespace ucan {

class EventFd {
public:
    static std::optional<EventFd> Create() {
        const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd < 0) return std::nullopt;
        return EventFd(fd);
    }

    EventFd(EventFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    EventFd& operator=(EventFd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    EventFd(const EventFd&) = delete;
    EventFd& operator=(const EventFd&) = delete;
    ~EventFd() {
        if (fd_ >= 0) close(fd_);
    }

    // Readable (POLLIN) while set.
    int fd() const { return fd_; }

    void Set() const { Set(fd_); }

    // For a side that holds only the descriptor.
    static void Set(int fd) {
        const std::uint64_t one = 1;
        // Fails only when the counter is about to overflow, that is, already set.
        [[maybe_unused]] const ssize_t written = write(fd, &one, sizeof one);
    }

    static void Drain(int fd) {
        std::uint64_t count = 0;
        // Fails only when the event was not set: nothing to drain.
        [[maybe_unused]] const ssize_t read = ::read(fd, &count, sizeof count);
    }

private:
    explicit EventFd(int fd) : fd_(fd) {}

    int fd_;
};

}  // namespace ucan
