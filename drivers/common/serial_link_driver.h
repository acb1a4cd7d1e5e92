// An adapter on a serial line behind the Ucan entry points: one connection per
// process, a receive thread that turns what the adapter sends into queued frames,
// and writes serialised so that packets never interleave. The protocol says what
// the bytes are.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "annotated_mutex.h"
#include "packet_writer.h"
#include "receive_thread.h"
#include "received_frames.h"
#include "serial_port.h"
#include "serial_protocol.h"
#include "ucan.h"

namespace ucan {

class SerialLinkDriver {
public:
    // The most bytes the receive thread takes from the port per wake-up.
    static constexpr std::size_t kReadChunk = 80;

    // protocol outlives the driver.
    explicit SerialLinkDriver(SerialProtocol& protocol) : protocol_(protocol), writer_(protocol.Filler()) {}
    ~SerialLinkDriver();
    SerialLinkDriver(const SerialLinkDriver&) = delete;
    SerialLinkDriver& operator=(const SerialLinkDriver&) = delete;

    // Reads the settings, stores callback (even when the port then fails to open)
    // and opens the port: 0, or 3 when it cannot be opened.
    UcanResult InitHardware(UcanEventCallback callback) EXCLUDES(lifecycleLock_, portLock_);
    // Stops receiving, closes the port and forgets both callbacks. Safe in any state.
    UcanResult DeinitHardware() EXCLUDES(lifecycleLock_, portLock_);
    // Empties the queue, sends the open sequence and starts the receive thread.
    UcanResult InitCan() EXCLUDES(lifecycleLock_, portLock_);
    // Stops the receive thread and waits for it, then sends the close sequence.
    // Never from inside the event callback: it would wait for itself.
    UcanResult DeinitCan() EXCLUDES(lifecycleLock_, portLock_);
    // The oldest queued frame, in any state: 0, or 0x80 (record untouched) when none.
    UcanResult ReadCanMsg(CanFrame* frame) { return frames_.Read(frame); }
    UcanStatus Status() { return frames_.Status(); }
    // Sends frame; 0 whether or not the adapter took it.
    UcanResult WriteCanMsg(const CanFrame* frame) EXCLUDES(portLock_);
    void SetConnectCallback(UcanConnectCallback callback) { connectCallback_.store(callback); }

private:
    void ReceiveLoop(int portFd, int stopFd);
    void WriteToPort(std::span<const std::uint8_t> bytes) EXCLUDES(portLock_);

    SerialProtocol& protocol_;

    // Serialises the lifecycle calls and guards the receive thread.
    Mutex lifecycleLock_ ACQUIRED_BEFORE(portLock_);
    ReceiveThread receiveThread_ GUARDED_BY(lifecycleLock_);

    // Guards the port: every write, and its opening and closing. The receive
    // thread reads the port without it: the port is closed only after the thread
    // has been stopped.
    Mutex portLock_;
    std::optional<SerialPort> port_ GUARDED_BY(portLock_);
    // Outlives the port: the adapter keeps a cut packet across a reopening.
    PacketWriter writer_ GUARDED_BY(portLock_);

    // Fed by the receive thread alone; cleared only while it is stopped.
    ReceivedFrames frames_;
    // Stored and cleared as the interface requires; a serial adapter never reports
    // a connection change.
    std::atomic<UcanConnectCallback> connectCallback_{nullptr};
};

}  // namespace ucan
