// The FTDI operations the USB driver needs, as an interface of our own so that
// the driver runs on libftdi1 with a real adapter, on a serial line against the
// virtual bench, and in memory in the tests. One device per object.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace halvend {

enum class FtdiStatus {
    Ok,
    NotFound,      // no device with the description
    NoPermission,  // a matching device is there, but this user may not open it
    Failed,        // any other failure of the operation
};

class FtdiPort {
public:
    virtual ~FtdiPort() = default;

    virtual FtdiStatus OpenByDescription(const std::string& description) = 0;
    // The manufacturer string the device's EEPROM holds.
    virtual FtdiStatus ReadManufacturer(std::string& manufacturer) = 0;
    // Empties the receive and transmit buffers.
    virtual FtdiStatus Purge() = 0;
    virtual FtdiStatus SetLatencyTimer(std::uint8_t milliseconds) = 0;
    virtual FtdiStatus SetTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds write) = 0;
    // Fails once the device has gone; receiveQueued is the number of bytes waiting.
    virtual FtdiStatus GetStatus(std::size_t& receiveQueued) = 0;
    // From now on eventFd (an eventfd) is signalled whenever bytes arrive; -1
    // turns the notification off.
    virtual FtdiStatus SetEventNotification(int eventFd) = 0;
    // Reads up to count bytes, waiting at most the read time-out for them.
    virtual FtdiStatus Read(std::uint8_t* bytes, std::size_t count, std::size_t& read) = 0;
    // Writes count bytes, waiting at most the write time-out; written tells how
    // many the device took.
    virtual FtdiStatus Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written) = 0;
    virtual void Close() = 0;
};

// Makes the port object that UcanInitHardware opens.
using FtdiPortFactory = std::function<std::unique_ptr<FtdiPort>()>;

}  // namespace halvend
