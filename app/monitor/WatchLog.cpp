#include "app/monitor/WatchLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaline {

std::optional<std::string> WatchLog::Start(const std::string& path) {
    Stop();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return "Cannot create " + path + ": " + std::strerror(errno);
    fd_ = fd;
    path_ = path;
    failureReported_ = false;
    return std::nullopt;
}

void WatchLog::Stop() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

std::optional<std::string> WatchLog::Step(std::vector<WatchRow>& rows, std::size_t row, std::string_view timeText,
                                          std::string_view valueText, Clock::TimePoint now) {
    if (!Active() || row >= rows.size()) return std::nullopt;
    std::optional<std::string> failure;
    if (rows[row].logField != kNoLogValue && LineAllowed(now)) {
        failure = WriteLine(rows);
        lastLine_ = now;
    }
    std::string field;
    field.reserve(timeText.size() + valueText.size() + 2);
    field.append(timeText).append(";").append(valueText).append(";");
    rows[row].logField = std::move(field);
    return failure;
}

bool WatchLog::LineAllowed(Clock::TimePoint now) const {
    if (maxRate_ <= 0 || !lastLine_) return true;
    // More than 60 / limit seconds since the last line: limit > 60 s / elapsed.
    const auto elapsed = now - *lastLine_;
    return elapsed > std::chrono::nanoseconds(0) &&
           std::chrono::duration<double>(elapsed).count() * maxRate_ > 60.0;
}

std::optional<std::string> WatchLog::WriteLine(std::vector<WatchRow>& rows) {
    std::string line;
    for (WatchRow& r : rows) {
        line += r.logField;
        r.logField = kNoLogValue;
    }
    line += "\r\n";
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The line is lost (a full disk, a removed stick); the next ones are tried.
        const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
        if (failureReported_) return std::nullopt;
        failureReported_ = true;
        return "Cannot write to the log file " + path_ + ": " + reason;
    }
    return std::nullopt;
}

}  // namespace tessaline
