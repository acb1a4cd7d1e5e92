/*
 * Drives the adapter's end of a pseudo-terminal pair for tests. The constructor opens the pair or
 * throws. Send and Receive move bytes through the master descriptor and use poll to wait for room
 * or data. Silent checks that nothing arrives for a while, and HangUp closes the adapter's end.
 */
#include "pty_adapter.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace tessaline::testing {

PtyAdapter::PtyAdapter() {
    // Open yields a text only on failure; that text becomes the exception message, so construction
    // fails instead of leaving a half-open adapter.
    if (const auto error = pty_.Open()) throw std::runtime_error(*error);
}

void PtyAdapter::Send(const Bytes& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A short write advances done, so the next pass resumes at the first unsent byte.
        const ssize_t n = write(fd(), bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // A full port or an interrupted call gets up to 5 s of poll for room before the write
            // is tried again.
            pollfd room{fd(), POLLOUT, 0};
            if (poll(&room, 1, 5000) <= 0) throw std::runtime_error("port does not take input");
        } else {
            throw std::runtime_error("write to the pseudo-terminal failed");
        }
    }
}

Bytes PtyAdapter::Receive(std::size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Bytes bytes;
    std::array<std::uint8_t, 4096> chunk;
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd input{fd(), POLLIN, 0};
        // Stops on the deadline, a poll timeout or a poll error; whatever came is returned, so
        // callers compare sizes.
        if (left.count() <= 0 || poll(&input, 1, static_cast<int>(left.count())) <= 0) break;
        // Asks only for the bytes still missing, so nothing past count is taken from the port.
        const ssize_t n = read(fd(), chunk.data(), std::min(chunk.size(), count - bytes.size()));
        if (n > 0) bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + n);
    }
    return bytes;
}

bool PtyAdapter::Silent(std::chrono::milliseconds window) const {
    pollfd input{fd(), POLLIN, 0};
    // A poll error also returns false, the same as arriving data.
    return poll(&input, 1, static_cast<int>(window.count())) == 0;
}

void PtyAdapter::HangUp() { pty_.Close(); }

}  // namespace tessaline::testing
