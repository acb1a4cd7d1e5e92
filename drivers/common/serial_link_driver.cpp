/*
 * Runs one serial adapter through its lifecycle. InitHardware opens the port, InitCan sends the
 * open sequence and starts a receive thread that feeds the protocol's decoder, and DeinitCan stops
 * the thread and sends the close sequence. lifecycleLock_ orders these calls, and portLock_ covers
 * every write and every replacement of the port. The receive thread reads by descriptor without
 * portLock_, because each path that closes the port stops the thread first.
 */
#include "serial_link_driver.h"

#include <unistd.h>

#include <array>
#include <cerrno>

namespace ucan {

SerialLinkDriver::~SerialLinkDriver() { DeinitHardware(); }

UcanResult SerialLinkDriver::InitHardware(UcanEventCallback callback) {
    MutexLock lifecycle(lifecycleLock_);
    // The settings are reread on every call, so a changed settings file applies at the next
    // InitHardware.
    const AdapterSettings settings = protocol_.ReadSettings();
    frames_.SetEventCallback(callback);
    // A port still open from an earlier call goes first: opened for exclusive use,
    // it would refuse being opened again.
    receiveThread_.Stop();
    MutexLock lock(portLock_);
    // Resetting first closes the old descriptor and releases its flock; assigning straight away
    // would run Open while the old port still held the lock, and Open would fail.
    port_.reset();
    port_ = SerialPort::Open(settings.device, settings.bitRate);
    return port_ ? UCAN_OK : UCAN_ERR_HARDWARE;
}

UcanResult SerialLinkDriver::DeinitHardware() {
    MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    {
        MutexLock lock(portLock_);
        port_.reset();
    }
    connectCallback_.store(nullptr);
    frames_.SetEventCallback(nullptr);
    return UCAN_OK;
}

UcanResult SerialLinkDriver::InitCan() {
    MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    int portFd = -1;
    {
        MutexLock lock(portLock_);
        // Only the descriptor is copied for the thread, which keeps using it after portLock_ is
        // released.
        if (port_) portFd = port_->fd();
    }
    if (portFd < 0) return UCAN_ERR_NOT_INITIALIZED;

    // The queue and decoder are reset while no thread runs, so bytes from an earlier session never
    // reach this one.
    frames_.Clear();
    protocol_.ResetDecoder();
    // The open sequence goes out before the thread starts, through the same writer as frames.
    WriteToPort(protocol_.OpenSequence());
    const bool started = receiveThread_.Start([this, portFd](int stopFd) { ReceiveLoop(portFd, stopFd); });
    return started ? UCAN_OK : UCAN_ERR_RESOURCE;
}

UcanResult SerialLinkDriver::DeinitCan() {
    MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    WriteToPort(protocol_.CloseSequence());
    return UCAN_OK;
}

UcanResult SerialLinkDriver::WriteCanMsg(const CanFrame* frame) {
    if (frame == nullptr) return UCAN_WARN_NULL_POINTER;
    // Encode writes at most kMaxWrite bytes, the most a single PacketWriter::Write accepts.
    std::uint8_t wire[PacketWriter::kMaxWrite];
    const std::size_t count = protocol_.Encode(*frame, wire);
    WriteToPort({wire, count});
    return UCAN_OK;
}

void SerialLinkDriver::ReceiveLoop(int portFd, int stopFd) {
    std::array<std::uint8_t, kReadChunk> bytes;
    ReadUntilStopped(portFd, stopFd, [&] {
        const ssize_t count = read(portFd, bytes.data(), bytes.size());
        if (count > 0) {
            protocol_.Feed(bytes.data(), static_cast<std::size_t>(count), frames_);
            return true;
        }
        // End of file on a tty, or a read error: the port has gone.
        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
    });
}

void SerialLinkDriver::WriteToPort(std::span<const std::uint8_t> bytes) {
    MutexLock lock(portLock_);
    if (!port_) return;
    const SerialPort& port = *port_;
    // Under portLock_, the writer's record of a cut packet stays in step with the writes actually
    // made to this port.
    writer_.Write(bytes.data(), bytes.size(),
                  [&port](const std::uint8_t* out, std::size_t size) { return port.Write(out, size); });
}

}  // namespace ucan
