// The FTDI operations on a serial line, so that the USB driver runs end to end
// on the virtual bench's pseudo-terminal without an adapter. The line stands for
// the one adapter the driver looks for: it answers to the adapter's description
// and reports the expected manufacturer, since a tty has no EEPROM. It is chosen
// only when HALVEND_SERIAL_LINE names the line (see ftdi_port_choice.h).
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "buffered_reader.h"
#include "ftdi_port.h"
#include "serial_port.h"

namespace halvend {

class SerialLinePort final : public FtdiPort {
public:
    // path: the tty to open; manufacturer: what its stand-in EEPROM reports.
    SerialLinePort(std::string path, std::string manufacturer);
    ~SerialLinePort() override { Close(); }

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
    const std::string path_;
    const std::string manufacturer_;
    std::optional<ucan::SerialPort> port_;
    BufferedReader reader_;
    // Set before the reader runs and before any write.
    std::chrono::milliseconds readTimeout_{0};
    std::chrono::milliseconds writeTimeout_{ucan::SerialPort::kWriteStallLimit};
};

}  // namespace halvend
