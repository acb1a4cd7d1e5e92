/*
 * Implements the process's SocketCAN driver. InitHardware reads the settings and opens the socket,
 * and InitCan takes the controller state and starts the receive thread. DeinitCan and
 * DeinitHardware undo these; all four take lifecycleLock_ and stop the thread first. The receive
 * thread reads frames in bursts, delivers data frames to frames_ and turns error frames into state
 * changes. WriteCanMsg writes under socketLock_ on the caller's thread.
 */
#include "sockcan_driver.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "link_state.h"
#include "raw_can_socket.h"

namespace sockcan {

namespace {

void CloseSocket(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

SocketCanDriver& Driver() {
    // Built on first use with the kernel socket opener and state reader; as a static, it runs
    // DeinitHardware through its destructor at process exit.
    static SocketCanDriver driver(OpenRawCanSocket, ReadInterfaceState);
    return driver;
}

SocketCanDriver::~SocketCanDriver() { DeinitHardware(); }

UcanResult SocketCanDriver::InitHardware(UcanEventCallback callback) {
    ucan::MutexLock lifecycle(lifecycleLock_);
    const ucan::AdapterSettings settings = ReadSockcanSettings();
    frames_.SetEventCallback(callback);
    // The thread is stopped before the old socket is closed, since it reads that descriptor
    // without the lock.
    receiveThread_.Stop();
    ucan::MutexLock lock(socketLock_);
    CloseSocket(socket_);
    interface_ = settings.device;
    socket_ = open_(interface_);
    return socket_ >= 0 ? UCAN_OK : UCAN_ERR_HARDWARE;
}

UcanResult SocketCanDriver::DeinitHardware() {
    ucan::MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    {
        ucan::MutexLock lock(socketLock_);
        CloseSocket(socket_);
    }
    connectCallback_.store(nullptr);
    frames_.SetEventCallback(nullptr);
    return UCAN_OK;
}

UcanResult SocketCanDriver::InitCan() {
    ucan::MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    int socketFd = -1;
    {
        ucan::MutexLock lock(socketLock_);
        // The descriptor is copied under the lock and captured by value; it stays open because
        // closing it also needs lifecycleLock_, held here.
        socketFd = socket_;
    }
    if (socketFd < 0) return UCAN_ERR_NOT_INITIALIZED;
    frames_.Clear();
    // A state the kernel cannot tell, as for a virtual interface, starts as error-active.
    state_.store(readState_(interface_).value_or(BusState::Active));
    const bool started = receiveThread_.Start([this, socketFd](int stopFd) { ReceiveLoop(socketFd, stopFd); });
    return started ? UCAN_OK : UCAN_ERR_RESOURCE;
}

UcanResult SocketCanDriver::DeinitCan() {
    ucan::MutexLock lifecycle(lifecycleLock_);
    receiveThread_.Stop();
    return UCAN_OK;
}

UcanStatus SocketCanDriver::Status() {
    UcanStatus status = frames_.Status();
    status.CanStatus = static_cast<std::uint16_t>(status.CanStatus | StatusBits(state_.load()));
    return status;
}

UcanResult SocketCanDriver::WriteCanMsg(const CanFrame* frame) {
    if (frame == nullptr) return UCAN_WARN_NULL_POINTER;
    const can_frame out = ToSocketFrame(*frame);
    ucan::MutexLock lock(socketLock_);
    // Without a socket the frame is dropped and still reported as sent.
    if (socket_ < 0) return UCAN_OK;
    using Clock = std::chrono::steady_clock;
    // After kWriteStallLimit of EAGAIN or ENOBUFS the frame is dropped; any other error drops it
    // at once.
    const auto giveUp = Clock::now() + kWriteStallLimit;
    for (;;) {
        if (write(socket_, &out, sizeof out) == static_cast<ssize_t>(sizeof out)) break;
        if (errno == EINTR) continue;
        // A full socket buffer (EAGAIN) wakes poll when room comes; a full
        // interface queue (ENOBUFS) does not, so poll is asked again each millisecond.
        if ((errno != EAGAIN && errno != ENOBUFS) || Clock::now() >= giveUp) break;
        pollfd room{socket_, POLLOUT, 0};
        poll(&room, 1, 1);
    }
    return UCAN_OK;
}

void SocketCanDriver::SetState(BusState state) {
    // exchange checks and stores in one step, so only a real change announces a status event.
    if (state_.exchange(state) != state) frames_.AnnounceStatus();
}

bool SocketCanDriver::ReadFrames(int socketFd) {
    for (int i = 0; i < kReadBurst; ++i) {
        can_frame frame{};
        const ssize_t count = read(socketFd, &frame, sizeof frame);
        if (count == static_cast<ssize_t>(sizeof frame)) {
            if (frame.can_id & CAN_ERR_FLAG) {
                // An error frame changes the state, worked out from the current one, and is never
                // delivered as a frame.
                SetState(StateAfter(frame, state_.load()));
            } else if (const auto received = FromSocketFrame(frame)) {
                frames_.Deliver(*received);
            }
            continue;
        }
        if (count > 0) continue;  // not a classic frame: not ours
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (count < 0 && errno == EINTR) continue;
        // The link went down under the socket: nothing reaches the bus until it
        // is up again, which the user learns as bus-off.
        if (count < 0 && errno == ENETDOWN) {
            SetState(BusState::BusOff);
            return true;
        }
        return false;  // the socket has gone
    }
    // After kReadBurst frames it returns true, so the loop checks the stop signal before reading
    // on.
    return true;
}

void SocketCanDriver::ReceiveLoop(int socketFd, int stopFd) {
    // Runs on the receive thread; besides the descriptor it was given, ReadFrames touches only
    // state_ and frames_.
    ucan::ReadUntilStopped(socketFd, stopFd, [&] { return ReadFrames(socketFd); });
}

}  // namespace sockcan
