// An FTDI adapter in memory, for tests: what the driver does to it is recorded,
// and switches make it refuse to open, report another manufacturer, fail its
// EEPROM read or fail its status queries, so every path of the driver runs
// without hardware.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ftdi_port.h"

namespace halvend {

struct MemoryAdapter {
    using Clock = std::chrono::steady_clock;

    struct Operation {
        std::string name;  // "open", "purge", "latency", "timeouts", "notify", "read", "write", "close"
        Clock::time_point when;
    };

    // Switches; set them before the driver opens the adapter, or under lock.
    FtdiStatus openResult = FtdiStatus::Ok;
    std::string manufacturer = "Varnholt";
    bool eepromFails = false;
    bool statusFails = false;

    // Hands bytes to the driver as if they had come over USB.
    void Receive(const std::vector<std::uint8_t>& bytes);
    // Waits up to timeout until at least count bytes have been written.
    bool WaitForWritten(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Makes every status query fail (or work again) from now on.
    void FailStatus(bool fail);

    std::vector<std::string> OperationNames() const;
    std::vector<Operation> Operations() const;
    std::vector<std::uint8_t> Written() const;
    std::size_t StatusQueries() const;

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<Operation> operations;
    std::vector<std::uint8_t> written;
    std::vector<std::uint8_t> pending;  // received, not yet read by the driver
    std::size_t statusQueries = 0;
    int notifyFd = -1;
    bool open = false;
};

class MemoryFtdiPort final : public FtdiPort {
public:
    explicit MemoryFtdiPort(std::shared_ptr<MemoryAdapter> adapter) : adapter_(std::move(adapter)) {}
    ~MemoryFtdiPort() override { Close(); }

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
    // Records name under the lock the caller holds.
    void Record(const char* name);

    std::shared_ptr<MemoryAdapter> adapter_;
    bool opened_ = false;
};

// A factory for HalvendDriver whose ports all lead to adapter.
FtdiPortFactory MemoryPorts(std::shared_ptr<MemoryAdapter> adapter);

}  // namespace halvend
