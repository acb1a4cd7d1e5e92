/*
 * Presents a serial tty as an FtdiPort. Opening ignores the description, opens path_ at kLineRate
 * and starts a BufferedReader fed by ReadLine, which waits on the reader's stop descriptor and the
 * tty together. Read takes bytes from the reader's buffer within readTimeout_, while Write goes
 * straight to the port within writeTimeout_. With no open port, most calls report Failed.
 */
#include "serial_line_port.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace halvend {

namespace {

// The rate the line is set to; a pseudo-terminal ignores it.
constexpr std::uint32_t kLineRate = 115200;

// What arrived on the tty, or below 0 once it has hung up.
long ReadLine(int fd, std::uint8_t* bytes, std::size_t capacity, int stopFd) {
    // The stop descriptor comes first and is checked first, so a stop request wins even when tty
    // data is ready as well; the -1 timeout waits without limit.
    std::array<pollfd, 2> waits{{{stopFd, POLLIN, 0}, {fd, POLLIN, 0}}};
    // An interrupted poll yields 0 bytes rather than a hang-up.
    if (poll(waits.data(), waits.size(), -1) < 0) return errno == EINTR ? 0 : -1;
    if (waits[0].revents != 0) return 0;
    if (waits[1].revents & POLLIN) {
        const ssize_t n = read(fd, bytes, capacity);
        if (n > 0) return n;
        // No data yet, or an interrupted read, gives 0; a read of 0 bytes (end of file) falls
        // through to -1.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
        return -1;
    }
    return -1;  // hung up or failed
}

}  // namespace

SerialLinePort::SerialLinePort(std::string path, std::string manufacturer)
    : path_(std::move(path)), manufacturer_(std::move(manufacturer)) {}

FtdiStatus SerialLinePort::OpenByDescription(const std::string&) {
    Close();
    port_ = ucan::SerialPort::Open(path_, kLineRate);
    // Only EACCES from the failed open is reported as NoPermission; any other failure is reported
    // as NotFound.
    if (!port_) return errno == EACCES ? FtdiStatus::NoPermission : FtdiStatus::NotFound;
    const int fd = port_->fd();
    if (!reader_.Start([fd](std::uint8_t* bytes, std::size_t capacity, int stopFd) {
            return ReadLine(fd, bytes, capacity, stopFd);
        })) {
        // Dropping the port leaves the object closed, as it was before the call.
        port_.reset();
        return FtdiStatus::Failed;
    }
    return FtdiStatus::Ok;
}

FtdiStatus SerialLinePort::ReadManufacturer(std::string& manufacturer) {
    if (!port_) return FtdiStatus::Failed;
    manufacturer = manufacturer_;
    return FtdiStatus::Ok;
}

FtdiStatus SerialLinePort::Purge() {
    if (!port_) return FtdiStatus::Failed;
    // Flushes the tty's input and output queues, then empties what the reader has already taken
    // in.
    tcflush(port_->fd(), TCIOFLUSH);
    reader_.Clear();
    return FtdiStatus::Ok;
}

// A tty has no latency timer: its bytes are handed on as they come.
FtdiStatus SerialLinePort::SetLatencyTimer(std::uint8_t) { return port_ ? FtdiStatus::Ok : FtdiStatus::Failed; }

FtdiStatus SerialLinePort::SetTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds write) {
    if (!port_) return FtdiStatus::Failed;
    readTimeout_ = read;
    writeTimeout_ = write;
    return FtdiStatus::Ok;
}

FtdiStatus SerialLinePort::GetStatus(std::size_t& receiveQueued) {
    if (!port_) return FtdiStatus::Failed;
    return reader_.Queued(receiveQueued) ? FtdiStatus::Ok : FtdiStatus::Failed;
}

FtdiStatus SerialLinePort::SetEventNotification(int eventFd) {
    if (!port_) return FtdiStatus::Failed;
    reader_.SetNotification(eventFd);
    return FtdiStatus::Ok;
}

FtdiStatus SerialLinePort::Read(std::uint8_t* bytes, std::size_t count, std::size_t& read) {
    read = port_ ? reader_.Take(bytes, count, readTimeout_) : 0;
    return port_ ? FtdiStatus::Ok : FtdiStatus::Failed;
}

FtdiStatus SerialLinePort::Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
    written = port_ ? port_->Write(bytes, count, writeTimeout_) : 0;
    // A short write reports Failed, and written still tells how many bytes went.
    return written == count ? FtdiStatus::Ok : FtdiStatus::Failed;
}

void SerialLinePort::Close() {
    // The reader goes first, since its ReadLine uses the descriptor that port_ holds.
    reader_.Stop();
    port_.reset();
}

}  // namespace halvend
