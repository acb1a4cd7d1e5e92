/*
 * Implements the in-memory adapter: every port made by MemoryPorts shares one MemoryAdapter, whose
 * mutex guards its fields and whose changed condition is notified on each write and status query.
 * Port methods take that lock, record the operation and act on the shared buffers. The test side
 * feeds bytes with Receive and inspects copies of what was recorded.
 */
#include "memory_ftdi_port.h"

#include <algorithm>

#include "event_fd.h"

namespace halvend {

void MemoryAdapter::Receive(const std::vector<std::uint8_t>& bytes) {
    std::lock_guard guard(lock);
    pending.insert(pending.end(), bytes.begin(), bytes.end());
    // Signals the way the real reader does on arrival, but only while the driver has a
    // notification set.
    if (notifyFd >= 0) ucan::EventFd::Set(notifyFd);
}

bool MemoryAdapter::WaitForWritten(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock guard(lock);
    // Woken by Write and GetStatus; the predicate is checked again, so a wakeup from a status
    // query alone does not end the wait.
    return changed.wait_for(guard, timeout, [&] { return written.size() >= count; });
}

void MemoryAdapter::FailStatus(bool fail) {
    std::lock_guard guard(lock);
    statusFails = fail;
}

std::vector<std::string> MemoryAdapter::OperationNames() const {
    std::lock_guard guard(lock);
    std::vector<std::string> names;
    for (const auto& op : operations) names.push_back(op.name);
    return names;
}

std::vector<MemoryAdapter::Operation> MemoryAdapter::Operations() const {
    std::lock_guard guard(lock);
    return operations;
}

std::vector<std::uint8_t> MemoryAdapter::Written() const {
    std::lock_guard guard(lock);
    return written;
}

std::size_t MemoryAdapter::StatusQueries() const {
    std::lock_guard guard(lock);
    return statusQueries;
}

// Takes no lock itself; every caller already holds adapter_->lock.
void MemoryFtdiPort::Record(const char* name) { adapter_->operations.push_back({name, MemoryAdapter::Clock::now()}); }

FtdiStatus MemoryFtdiPort::OpenByDescription(const std::string& description) {
    std::lock_guard guard(adapter_->lock);
    Record("open");
    // The switch is tested before the description, and "open" is recorded even when the open
    // fails.
    if (adapter_->openResult != FtdiStatus::Ok) return adapter_->openResult;
    if (description != "USB <-> CAN") return FtdiStatus::NotFound;
    opened_ = true;
    adapter_->open = true;
    return FtdiStatus::Ok;
}

FtdiStatus MemoryFtdiPort::ReadManufacturer(std::string& manufacturer) {
    std::lock_guard guard(adapter_->lock);
    Record("eeprom");
    if (!opened_ || adapter_->eepromFails) return FtdiStatus::Failed;
    manufacturer = adapter_->manufacturer;
    return FtdiStatus::Ok;
}

FtdiStatus MemoryFtdiPort::Purge() {
    std::lock_guard guard(adapter_->lock);
    Record("purge");
    // Clears pending whether or not the port is open.
    adapter_->pending.clear();
    return FtdiStatus::Ok;
}

FtdiStatus MemoryFtdiPort::SetLatencyTimer(std::uint8_t) {
    std::lock_guard guard(adapter_->lock);
    Record("latency");
    return FtdiStatus::Ok;
}

FtdiStatus MemoryFtdiPort::SetTimeouts(std::chrono::milliseconds, std::chrono::milliseconds) {
    std::lock_guard guard(adapter_->lock);
    Record("timeouts");
    return FtdiStatus::Ok;
}

FtdiStatus MemoryFtdiPort::GetStatus(std::size_t& receiveQueued) {
    std::lock_guard guard(adapter_->lock);
    ++adapter_->statusQueries;
    adapter_->changed.notify_all();
    // Filled in even when the query fails: the driver must not trust it then.
    receiveQueued = adapter_->pending.size();
    return opened_ && !adapter_->statusFails ? FtdiStatus::Ok : FtdiStatus::Failed;
}

FtdiStatus MemoryFtdiPort::SetEventNotification(int eventFd) {
    std::lock_guard guard(adapter_->lock);
    Record("notify");
    adapter_->notifyFd = eventFd;
    return FtdiStatus::Ok;
}

FtdiStatus MemoryFtdiPort::Read(std::uint8_t* bytes, std::size_t count, std::size_t& read) {
    std::lock_guard guard(adapter_->lock);
    Record("read");
    // Never waits or fails: with 5 pending and count 3, 3 are copied and 2 stay for the next read.
    read = std::min(count, adapter_->pending.size());
    std::copy_n(adapter_->pending.begin(), read, bytes);
    adapter_->pending.erase(adapter_->pending.begin(), adapter_->pending.begin() + static_cast<long>(read));
    return FtdiStatus::Ok;
}

FtdiStatus MemoryFtdiPort::Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
    std::lock_guard guard(adapter_->lock);
    Record("write");
    adapter_->written.insert(adapter_->written.end(), bytes, bytes + count);
    // The whole buffer is always taken, so the driver never sees a short write here.
    written = count;
    adapter_->changed.notify_all();
    return FtdiStatus::Ok;
}

void MemoryFtdiPort::Close() {
    std::lock_guard guard(adapter_->lock);
    // A port that was never opened records no "close", so the destructor after a failed open adds
    // nothing.
    if (!opened_) return;
    Record("close");
    opened_ = false;
    adapter_->open = false;
    // Unhooked so that a later Receive does not signal a descriptor the driver may already have
    // closed.
    adapter_->notifyFd = -1;
}

FtdiPortFactory MemoryPorts(std::shared_ptr<MemoryAdapter> adapter) {
    // Each call makes a fresh port with its own opened_ flag, all on the same adapter.
    return [adapter] { return std::make_unique<MemoryFtdiPort>(adapter); };
}

}  // namespace halvend
