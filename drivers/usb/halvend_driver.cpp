/*
 * Drives the adapter through an FtdiPort made by the factory on each InitHardware. InitHardware
 * opens and identifies the port, InitCan purges it and starts a receive thread that sleeps on an
 * eventfd the port signals and feeds the bytes it reads to the frame receiver, and DeinitCan stops
 * that thread before sending the close sequence. Writes go straight to the port under portLock_.
 * Lifecycle calls are serialised by lifecycleLock_ and stop the receive thread before they touch
 * the port or the event. A failing status query reports the loss once through the connect
 * callback, outside portLock_.
 */
#include "halvend_driver.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <thread>

#include "adapter_codec.h"

namespace halvend {

namespace {

// Waits until one of fds is readable or timeout (-1: none) has passed; true when
// the stop signal, fds[0], is raised.
template <std::size_t N>
bool WaitAndSeeStop(std::array<pollfd, N>& fds, int timeoutMs) {
    // Cleared first because the same array is reused each pass, and stale revents would report a
    // stop or an arrival that did not happen.
    for (auto& fd : fds) fd.revents = 0;
    // Retries only on EINTR; any other poll error leaves revents at zero, so the result is false.
    while (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno == EINTR) {
    }
    return fds[0].revents != 0;
}

bool StopRaised(int stopFd) {
    std::array<pollfd, 1> stop{{{stopFd, POLLIN, 0}}};
    return WaitAndSeeStop(stop, 0);
}

}  // namespace

HalvendDriver::~HalvendDriver() { DeinitHardware(); }

UcanResult HalvendDriver::InitHardware(UcanEventCallback callback) {
    ucan::MutexLock lifecycle(lifecycleLock_);
    receiver_.SetEventCallback(callback);
    receiveThread_.Stop();
    ucan::MutexLock lock(portLock_);
    // The old port is closed before a new one is made, with the receive thread already stopped,
    // since that thread uses the port without portLock_.
    port_.reset();
    identified_ = false;

    std::unique_ptr<FtdiPort> port = makePort_();
    if (port->OpenByDescription(kDescription) != FtdiStatus::Ok) return UCAN_ERR_HARDWARE;
    // port_ is set only after the open succeeded; after a failed manufacturer check it stays set
    // but identified_ stays false, so ReadyPort gives null.
    port_ = std::move(port);
    std::string manufacturer;
    if (port_->ReadManufacturer(manufacturer) != FtdiStatus::Ok || manufacturer != kManufacturer) {
        return UCAN_ERR_HARDWARE;
    }
    // Their results tell nothing the first status query would not.
    port_->Purge();
    port_->SetLatencyTimer(kLatencyTimerMs);
    port_->SetTimeouts(kReadTimeout, kWriteTimeout);
    identified_ = true;
    return UCAN_OK;
}

UcanResult HalvendDriver::DeinitHardware() {
    ucan::MutexLock lifecycle(lifecycleLock_);
    // Cleared before the thread is stopped, so a loss found while it stops is reported to no one.
    connectCallback_.store(nullptr);
    receiveThread_.Stop();
    {
        ucan::MutexLock lock(portLock_);
        port_.reset();
        identified_ = false;
    }
    receiveEvent_.reset();
    // Re-armed so that the next opening can report its own loss.
    lostReported_.store(false);
    receiver_.SetEventCallback(nullptr);
    return UCAN_OK;
}

UcanResult HalvendDriver::InitCan() {
    ucan::MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    FtdiPort* port = nullptr;
    {
        ucan::MutexLock lock(portLock_);
        // The pointer is used after the lock is dropped; holding lifecycleLock_ keeps
        // DeinitHardware from closing the port meanwhile.
        port = ReadyPort();
    }
    if (port == nullptr) return UCAN_ERR_NOT_INITIALIZED;

    receiver_.Restart();
    receiveEvent_ = ucan::EventFd::Create();
    if (!receiveEvent_) return UCAN_ERR_RESOURCE;
    // With four purges the sequence is purge, 50 ms, purge, 50 ms, purge, 50 ms, purge: 150 ms of
    // pauses in all.
    for (int purge = 0; purge < kPurges; ++purge) {
        // The adapter needs these pauses between purges; nothing waits on an event here.
        if (purge > 0) std::this_thread::sleep_for(kPurgePause);
        port->Purge();
    }
    std::size_t queued = 0;
    // On a failed query the loss is reported and no notification is set, yet the thread still
    // starts and then asks the lost device again every kLostDevicePause.
    if (StatusCheck(*port, queued)) port->SetEventNotification(receiveEvent_->fd());
    const bool started = receiveThread_.Start(
        [this, port, eventFd = receiveEvent_->fd()](int stopFd) { ReceiveLoop(*port, stopFd, eventFd); });
    return started ? UCAN_OK : UCAN_ERR_RESOURCE;
}

UcanResult HalvendDriver::DeinitCan() {
    ucan::MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    bool lost = false;
    {
        ucan::MutexLock lock(portLock_);
        if (FtdiPort* port = ReadyPort()) {
            std::size_t queued = 0;
            lost = port->GetStatus(queued) != FtdiStatus::Ok;
            // Off even on a lost device: the event is closed below, and a port
            // still signalling its descriptor could hit one opened meanwhile.
            port->SetEventNotification(-1);
            if (!lost) {
                writer_.Write(kCloseSequence, sizeof kCloseSequence, [port](const std::uint8_t* bytes, std::size_t n) {
                    std::size_t written = 0;
                    port->Write(bytes, n, written);
                    return written;
                });
            }
        }
    }
    receiveEvent_.reset();
    if (lost) ReportLost();
    return UCAN_OK;
}

UcanResult HalvendDriver::WriteCanMsg(const CanFrame* frame) {
    if (frame == nullptr) return UCAN_WARN_NULL_POINTER;
    std::uint8_t wire[ucan::kMaxEncodedFrame];
    const std::size_t count = ucan::EncodeFrame(*frame, wire);
    bool lost = false;
    {
        ucan::MutexLock lock(portLock_);
        FtdiPort* port = ReadyPort();
        // A port that is not ready drops the frame and still returns UCAN_OK.
        if (port == nullptr) return UCAN_OK;
        std::size_t queued = 0;
        lost = port->GetStatus(queued) != FtdiStatus::Ok;
        if (!lost) {
            writer_.Write(wire, count, [port](const std::uint8_t* bytes, std::size_t n) {
                std::size_t written = 0;
                port->Write(bytes, n, written);
                return written;
            });
        }
    }
    // Outside the lock: the workbench's handler may send frames of its own.
    if (lost) ReportLost();
    return UCAN_OK;
}

UcanResult HalvendDriver::ReadCanMsgEx(CanFrame* frames, std::uint32_t* count) {
    if (count == nullptr) return ReadCanMsg(frames);
    if (frames == nullptr) return UCAN_WARN_NULL_POINTER;
    const std::uint32_t wanted = *count;
    *count = 0;
    while (*count < wanted && receiver_.Read(&frames[*count]) == UCAN_OK) ++*count;
    return *count > 0 ? UCAN_OK : UCAN_WARN_NO_DATA;
}

UcanResult HalvendDriver::WriteCanMsgEx(const CanFrame* frames, const std::uint32_t* count) {
    if (count == nullptr) return WriteCanMsg(frames);
    if (frames == nullptr && *count > 0) return UCAN_WARN_NULL_POINTER;
    for (std::uint32_t i = 0; i < *count; ++i) WriteCanMsg(&frames[i]);
    return UCAN_OK;
}

bool HalvendDriver::StatusCheck(FtdiPort& port, std::size_t& receiveQueued) {
    if (port.GetStatus(receiveQueued) == FtdiStatus::Ok) return true;
    ReportLost();
    return false;
}

void HalvendDriver::ReportLost() {
    // exchange lets only the first caller since the last DeinitHardware go on to the callback.
    if (lostReported_.exchange(true)) return;
    if (const UcanConnectCallback callback = connectCallback_.load()) callback(UCAN_EVENT_DISCONNECT, 0);
}

void HalvendDriver::ReceiveLoop(FtdiPort& port, int stopFd, int eventFd) {
    std::array<std::uint8_t, kReadChunk> bytes;
    std::array<pollfd, 2> waits{{{stopFd, POLLIN, 0}, {eventFd, POLLIN, 0}}};
    for (;;) {
        std::size_t queued = 0;
        bool healthy = StatusCheck(port, queued);
        // Waits only when nothing is queued; bytes already queued are read at once.
        if (healthy && queued == 0) {
            WaitAndSeeStop(waits, -1);
            if (waits[1].revents != 0) ucan::EventFd::Drain(eventFd);
            healthy = StatusCheck(port, queued);
        } else if (!healthy) {
            // A lost device is not read; it is asked again after a pause, and a
            // stop request ends the pause at once.
            std::array<pollfd, 1> stop{{{stopFd, POLLIN, 0}}};
            WaitAndSeeStop(stop, static_cast<int>(kLostDevicePause.count()));
        }
        if (StopRaised(stopFd)) return;
        // At most kReadChunk bytes per pass: with 200 queued it reads 80, and the next pass sees
        // 120 and reads again without waiting.
        const std::size_t n = std::min(queued, bytes.size());
        if (!healthy || n == 0) continue;
        std::size_t read = 0;
        port.Read(bytes.data(), n, read);
        receiver_.Feed(bytes.data(), read);
    }
}

}  // namespace halvend
