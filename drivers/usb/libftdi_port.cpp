#include "libftdi_port.h"

#include <ftdi.h>

#include <cstdio>

#include "usb_access.h"

namespace halvend {

namespace {

// How long one USB read of the reader thread waits, so that it sees a stop
// request soon; the chip answers every latency period anyway.
constexpr int kReaderUsbTimeoutMs = 100;

FtdiStatus Status(int result) { return result < 0 ? FtdiStatus::Failed : FtdiStatus::Ok; }

}  // namespace

FtdiStatus LibFtdiPort::OpenByDescription(const std::string& description) {
    Close();
    context_ = ftdi_new();
    if (context_ == nullptr) return FtdiStatus::Failed;
    bool opened = false;
    for (const UsbId& id : kFtdiIds) {
        if (ftdi_usb_open_desc(context_, id.vendor, id.product, description.c_str(), nullptr) == 0) {
            opened = true;
            break;
        }
    }
    if (!opened) {
        ftdi_free(context_);
        context_ = nullptr;
        if (const auto problem = UsbPermissionProblem()) {
            // Also on the terminal of a console run; the workbench shows it in its event list.
            std::fprintf(stderr, "libhalvend: %s\n", problem->c_str());
            return FtdiStatus::NoPermission;
        }
        return FtdiStatus::NotFound;
    }
    context_->usb_read_timeout = kReaderUsbTimeoutMs;
    ftdi_context* const context = context_;
    const bool reading = reader_.Start([context](std::uint8_t* bytes, std::size_t capacity, int) -> long {
        return ftdi_read_data(context, bytes, static_cast<int>(capacity));
    });
    if (!reading) {
        Close();
        return FtdiStatus::Failed;
    }
    return FtdiStatus::Ok;
}

FtdiStatus LibFtdiPort::ReadManufacturer(std::string& manufacturer) {
    if (context_ == nullptr) return FtdiStatus::Failed;
    if (ftdi_read_eeprom(context_) < 0 || ftdi_eeprom_decode(context_, 0) < 0) return FtdiStatus::Failed;
    char text[32] = {};
    if (ftdi_eeprom_get_strings(context_, text, sizeof text, nullptr, 0, nullptr, 0) < 0) return FtdiStatus::Failed;
    manufacturer = text;
    return FtdiStatus::Ok;
}

FtdiStatus LibFtdiPort::Purge() {
    if (context_ == nullptr) return FtdiStatus::Failed;
    reader_.Clear();
    return Status(ftdi_tcioflush(context_));
}

FtdiStatus LibFtdiPort::SetLatencyTimer(std::uint8_t milliseconds) {
    if (context_ == nullptr) return FtdiStatus::Failed;
    return Status(ftdi_set_latency_timer(context_, milliseconds));
}

FtdiStatus LibFtdiPort::SetTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds write) {
    if (context_ == nullptr) return FtdiStatus::Failed;
    readTimeout_ = read;
    // The reader thread uses only the read time-out of the context.
    context_->usb_write_timeout = static_cast<int>(write.count());
    return FtdiStatus::Ok;
}

FtdiStatus LibFtdiPort::GetStatus(std::size_t& receiveQueued) {
    if (context_ == nullptr) return FtdiStatus::Failed;
    return reader_.Queued(receiveQueued) ? FtdiStatus::Ok : FtdiStatus::Failed;
}

FtdiStatus LibFtdiPort::SetEventNotification(int eventFd) {
    if (context_ == nullptr) return FtdiStatus::Failed;
    reader_.SetNotification(eventFd);
    return FtdiStatus::Ok;
}

FtdiStatus LibFtdiPort::Read(std::uint8_t* bytes, std::size_t count, std::size_t& read) {
    read = context_ != nullptr ? reader_.Take(bytes, count, readTimeout_) : 0;
    return context_ != nullptr ? FtdiStatus::Ok : FtdiStatus::Failed;
}

FtdiStatus LibFtdiPort::Write(const std::uint8_t* bytes, std::size_t count, std::size_t& written) {
    written = 0;
    if (context_ == nullptr) return FtdiStatus::Failed;
    const int result = ftdi_write_data(context_, bytes, static_cast<int>(count));
    if (result >= 0) {
        written = static_cast<std::size_t>(result);
        return written == count ? FtdiStatus::Ok : FtdiStatus::Failed;
    }
    // A failed USB write does not say how much went out: count it as cut, so the
    // adapter is made to drop whatever part of the packet it may hold.
    written = count > 1 ? 1 : 0;
    return FtdiStatus::Failed;
}

void LibFtdiPort::Close() {
    reader_.Stop();
    if (context_ == nullptr) return;
    ftdi_usb_close(context_);
    ftdi_free(context_);
    context_ = nullptr;
}

}  // namespace halvend
