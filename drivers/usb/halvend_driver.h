// The FTDI USB adapter behind the Ucan entry points: found by its USB description
// and EEPROM manufacturer, one connection per process, a receive thread woken by
// the FTDI side when bytes arrive, and a lost device reported once per opening.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "annotated_mutex.h"
#include "frame_receiver.h"
#include "ftdi_port.h"
#include "packet_writer.h"
#include "event_fd.h"
#include "receive_thread.h"
#include "ucan.h"

namespace halvend {

inline constexpr char kDescription[] = "USB <-> CAN";
inline constexpr char kManufacturer[] = "Varnholt";
inline constexpr std::uint8_t kLatencyTimerMs = 2;
inline constexpr std::chrono::milliseconds kReadTimeout{5000};
inline constexpr std::chrono::milliseconds kWriteTimeout{100};
// Four purges with this pause after each of the first three.
inline constexpr int kPurges = 4;
inline constexpr std::chrono::milliseconds kPurgePause{50};
// Sent by UcanDeinitCan: ESC 0x01, without any END.
inline constexpr std::uint8_t kCloseSequence[2] = {0xDB, 0x01};

class HalvendDriver {
public:
    // The most bytes the receive thread takes per pass.
    static constexpr std::size_t kReadChunk = 80;
    // How often the receive thread asks a lost device again; it reads nothing meanwhile.
    static constexpr std::chrono::milliseconds kLostDevicePause{100};

    explicit HalvendDriver(FtdiPortFactory makePort) : makePort_(std::move(makePort)) {}
    ~HalvendDriver();
    HalvendDriver(const HalvendDriver&) = delete;
    HalvendDriver& operator=(const HalvendDriver&) = delete;

    // Stores callback, opens the adapter by description and checks its
    // manufacturer: 0, or 3. After a failed check the device stays open until
    // DeinitHardware.
    UcanResult InitHardware(UcanEventCallback callback) EXCLUDES(lifecycleLock_, portLock_);
    // Stops receiving, closes the device, forgets both callbacks and the lost mark.
    UcanResult DeinitHardware() EXCLUDES(lifecycleLock_, portLock_);
    // Empties the queue, purges the device four times and starts the receive thread.
    UcanResult InitCan() EXCLUDES(lifecycleLock_, portLock_);
    // Stops the receive thread, turns the notification off and, unless the device
    // has failed, sends the close sequence. Never from the event callback.
    UcanResult DeinitCan() EXCLUDES(lifecycleLock_, portLock_);
    UcanResult ReadCanMsg(CanFrame* frame) { return receiver_.Read(frame); }
    UcanStatus Status() { return receiver_.Status(); }
    // Sends frame as one packet unless the device has failed; 0 in every case.
    UcanResult WriteCanMsg(const CanFrame* frame) EXCLUDES(portLock_);
    // Batch forms: count null means one frame; otherwise up to *count frames.
    UcanResult ReadCanMsgEx(CanFrame* frames, std::uint32_t* count);
    UcanResult WriteCanMsgEx(const CanFrame* frames, const std::uint32_t* count);
    void SetConnectCallback(UcanConnectCallback callback) { connectCallback_.store(callback); }

private:
    // Asks the device's status; false, and the lost device reported once, on failure.
    bool StatusCheck(FtdiPort& port, std::size_t& receiveQueued);
    void ReportLost();
    void ReceiveLoop(FtdiPort& port, int stopFd, int eventFd);
    // The port when it is open and identified.
    FtdiPort* ReadyPort() const REQUIRES(portLock_) { return identified_ ? port_.get() : nullptr; }

    const FtdiPortFactory makePort_;

    // Serialises the lifecycle calls and guards the receive thread and event.
    ucan::Mutex lifecycleLock_ ACQUIRED_BEFORE(portLock_);
    ucan::ReceiveThread receiveThread_ GUARDED_BY(lifecycleLock_);
    std::optional<ucan::EventFd> receiveEvent_ GUARDED_BY(lifecycleLock_);

    // Guards the device for writes and for its opening and closing. The receive
    // thread uses it without the lock: it is closed only after the thread stopped.
    ucan::Mutex portLock_;
    std::unique_ptr<FtdiPort> port_ GUARDED_BY(portLock_);
    bool identified_ GUARDED_BY(portLock_) = false;
    ucan::PacketWriter writer_ GUARDED_BY(portLock_);

    ucan::FrameReceiver receiver_;
    std::atomic<UcanConnectCallback> connectCallback_{nullptr};
    // Set by the first failing status query after opening; one test-and-set, so
    // two threads failing at once report once.
    std::atomic<bool> lostReported_{false};
};

}  // namespace halvend
