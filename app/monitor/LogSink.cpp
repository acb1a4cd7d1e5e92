#include "app/monitor/LogSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaline {

namespace {

class LogFile final : public LogSink {
public:
    LogFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~LogFile() override { ::close(fd_); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    std::optional<std::string> Write(std::string_view line) override {
        std::size_t written = 0;
        while (written < line.size()) {
            const ssize_t n = ::write(fd_, line.data() + written, line.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A full disk, a removed stick: the line is lost.
            const std::string reason = n < 0 ? std::strerror(errno) : "nothing written";
            return "Cannot write to the log file " + path_ + ": " + reason;
        }
        return std::nullopt;
    }

private:
    const int fd_;
    const std::string path_;
};

}  // namespace

std::unique_ptr<LogSink> CreateLogFile(const std::string& path, std::string& failure) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        failure = "Cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::make_unique<LogFile>(fd, path);
}

}  // namespace tessaline
