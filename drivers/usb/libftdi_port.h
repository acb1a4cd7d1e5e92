// The FTDI operations on libftdi1, for the real adapter.
//
// How each maps:
// - open by description: libftdi1's open by vendor, product and description,
//   tried for each FTDI chip id in kFtdiIds; when none opens, the USB device tree
//   tells a missing adapter from one this user may not open;
// - EEPROM manufacturer: the EEPROM read and decoded, then its manufacturer string;
// - purge: the flush of both chip buffers, plus our own receive buffer;
// - latency timer: the chip's latency timer;
// - time-outs: the write time-out is libftdi1's USB write time-out; the read
//   time-out bounds how long Read waits on our receive buffer;
// - status and event notification: a reader thread keeps its own receive buffer
//   (BufferedReader); its size is the receive-queue count, a failed USB read marks
//   the device lost, and each arrival signals the notification event;
// - read: taken from that buffer; write: libftdi1's write; close: the USB close.
#pragma once

#include <chrono>

#include "buffered_reader.h"
#include "ftdi_port.h"

struct ftdi_context;

namespace halvend {

class LibFtdiPort final : public FtdiPort {
public:
    LibFtdiPort() = default;
    ~LibFtdiPort() override { Close(); }
    LibFtdiPort(const LibFtdiPort&) = delete;
    LibFtdiPort& operator=(const LibFtdiPort&) = delete;

    FtdiStatus OpenByDescription(const std::string& description) override;
    FtdiStatus ReadManufacturer(std::string& manufacturer) override;
    FtdiStatus Purge() override;
    FtdiStatus SetLatencyTimer(std::uint8_t milliseconds) override;
    FtdiStatus SetTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds write) override;
    FtdiStatus GetStatus(std::size_t& receiveQueued) override;
    FtdiStatus SetEventNotification(int eventFd) override;
    FtdiStatus Read(std::uint8_t* bytes, std::size_t count, std::size_t& read) override;
    FtdiStatus Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written) override;
    void Close() override;

private:
    ftdi_context* context_ = nullptr;
    BufferedReader reader_;
    std::chrono::milliseconds readTimeout_{0};
};

}  // namespace halvend
