// The port-holder program running as a child process: it opens the adapter
// through its own copy of the driver and keeps it open until Finish().
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

namespace tessaline::testing {

class PortHolderProcess {
public:
    // Starts the program in the current directory.
    PortHolderProcess();
    // Finishes the child if the test has not.
    ~PortHolderProcess();
    PortHolderProcess(const PortHolderProcess&) = delete;
    PortHolderProcess& operator=(const PortHolderProcess&) = delete;

    // What the child's UcanInitHardware returned; empty when it did not say within timeout.
    std::optional<int> OpenResult(std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Lets the child close the port and exit; false when it had not exited within
    // timeout (it is then killed).
    bool Finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

}  // namespace tessaline::testing
