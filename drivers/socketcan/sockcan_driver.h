// A SocketCAN interface behind the Ucan entry points: one socket per process, a
// receive thread that queues the extended frames and follows the controller's
// state, and writes serialised on the socket.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "annotated_mutex.h"
#include "receive_thread.h"
#include "received_frames.h"
#include "socket_frames.h"
#include "sockcan_settings.h"
#include "ucan.h"

namespace sockcan {

// Opens the socket of an interface: a non-blocking descriptor that reads and
// writes one struct can_frame at a time, or -1. The driver owns what it returns.
using SocketOpener = std::function<int(const std::string& interfaceName)>;
// The controller state of an interface now, when it can be told.
using StateReader = std::function<std::optional<BusState>(const std::string& interfaceName)>;

class SocketCanDriver {
public:
    // The most frames the receive thread takes per wake-up before it looks at the
    // stop signal again.
    static constexpr int kReadBurst = 64;
    // A socket whose send queue stays full this long drops the frame, so a bus
    // without a listener cannot hold the sending thread forever.
    static constexpr std::chrono::milliseconds kWriteStallLimit{2000};

    SocketCanDriver(SocketOpener open, StateReader readState) : open_(std::move(open)), readState_(std::move(readState)) {}
    ~SocketCanDriver();
    SocketCanDriver(const SocketCanDriver&) = delete;
    SocketCanDriver& operator=(const SocketCanDriver&) = delete;

    // Reads SOCKCAN.INI, stores callback (even when opening then fails) and opens
    // the interface's socket: 0, or 3 when it cannot be opened.
    UcanResult InitHardware(UcanEventCallback callback) EXCLUDES(lifecycleLock_, socketLock_);
    // Stops receiving, closes the socket and forgets both callbacks. Safe in any state.
    UcanResult DeinitHardware() EXCLUDES(lifecycleLock_, socketLock_);
    // Empties the queue, takes the controller's state as the kernel tells it (else
    // error-active) and starts the receive thread.
    UcanResult InitCan() EXCLUDES(lifecycleLock_, socketLock_);
    // Stops the receive thread and waits for it. Never from inside the event callback.
    UcanResult DeinitCan() EXCLUDES(lifecycleLock_);
    UcanResult ReadCanMsg(CanFrame* frame) { return frames_.Read(frame); }
    // The queue's overrun bit and the controller's state bits.
    UcanStatus Status();
    // Sends frame; 0 whether or not the socket took it.
    UcanResult WriteCanMsg(const CanFrame* frame) EXCLUDES(socketLock_);
    void SetConnectCallback(UcanConnectCallback callback) { connectCallback_.store(callback); }

private:
    void ReceiveLoop(int socketFd, int stopFd);
    // False once the socket has gone.
    bool ReadFrames(int socketFd);
    void SetState(BusState state);

    const SocketOpener open_;
    const StateReader readState_;

    // Serialises the lifecycle calls and guards the receive thread.
    ucan::Mutex lifecycleLock_ ACQUIRED_BEFORE(socketLock_);
    ucan::ReceiveThread receiveThread_ GUARDED_BY(lifecycleLock_);

    // Guards the socket for writes and for its opening and closing. The receive
    // thread reads it without the lock: it is closed only after the thread stopped.
    ucan::Mutex socketLock_;
    int socket_ GUARDED_BY(socketLock_) = -1;
    std::string interface_ GUARDED_BY(lifecycleLock_);  // the one opened

    ucan::ReceivedFrames frames_;
    std::atomic<BusState> state_{BusState::Active};
    std::atomic<UcanConnectCallback> connectCallback_{nullptr};
};

// The driver of this process, on the kernel's raw CAN sockets.
SocketCanDriver& Driver();

}  // namespace sockcan
