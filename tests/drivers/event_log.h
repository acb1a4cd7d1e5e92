// Every call of a driver's event callback, with the thread that made it. The
// callback has no context pointer, so there is one log per process.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "ucan.h"

namespace tessaline::testing {

struct DriverEvent {
    UcanHandle handle;
    std::uint8_t event;
    std::thread::id thread;
    pid_t tid;
};

struct ConnectEvent {
    std::uint8_t event;
    std::uint32_t param;
};

class EventLog {
public:
    static EventLog& Instance();
    // The callback given to UcanInitHardware.
    static void Callback(UcanHandle handle, std::uint8_t event);
    // The callback given to UcanInitHwConnectControl.
    static void ConnectCallback(std::uint8_t event, std::uint32_t param);

    void Reset();
    std::vector<DriverEvent> Events() const;
    std::size_t Count() const;
    bool WaitForCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    std::vector<ConnectEvent> ConnectEvents() const;
    bool WaitForConnectCount(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // The next callback waits inside the driver's receive thread until Release().
    void HoldNext();
    bool WaitUntilHeld(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    void Release();

private:
    void Record(UcanHandle handle, std::uint8_t event);

    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    std::vector<DriverEvent> events_;
    std::vector<ConnectEvent> connectEvents_;
    bool holdNext_ = false;
    bool held_ = false;
};

}  // namespace tessaline::testing
