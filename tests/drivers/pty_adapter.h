// The adapter's end of a pseudo-terminal pair: the driver opens PortPath() as its
// serial port, the test reads what the driver sends and writes what the adapter
// would answer. The pair is the virtual bench's.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "PseudoTerminal.h"
#include "frame_literal.h"

namespace tessaline::testing {

class PtyAdapter {
public:
    PtyAdapter();
    PtyAdapter(const PtyAdapter&) = delete;
    PtyAdapter& operator=(const PtyAdapter&) = delete;

    const std::string& PortPath() const { return pty_.SlavePath(); }
    // The master's descriptor; termios requests on it reach the port's settings.
    int fd() const { return pty_.MasterFd(); }

    // Writes all bytes into the port, waiting for room as needed.
    void Send(const Bytes& bytes) const;
    // Reads until count bytes have come or timeout has passed; returns what came.
    Bytes Receive(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // True when no byte arrives within window.
    bool Silent(std::chrono::milliseconds window) const;
    // Closes the adapter's end: the port hangs up, as an unplugged adapter does.
    void HangUp();

private:
    bench::PseudoTerminal pty_;
};

}  // namespace tessaline::testing
