#include "app/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessaline {

namespace {

std::string ErrorText(const std::string& path) { return path + ": " + std::strerror(errno); }

// Opens a new file next to path under a name no other writer uses.
int CreateTemporary(const std::string& path, std::string& name) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        name = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A file that is replaced keeps who may read and write it.
bool KeepMode(int fd, const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) != 0) return errno == ENOENT;
    return ::fchmod(fd, old.st_mode & 07777) == 0;
}

}  // namespace

std::optional<std::string> ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temporary;
    const int fd = CreateTemporary(path, temporary);
    if (fd < 0) return ErrorText(path);
    std::optional<std::string> error;
    if (!WriteAll(fd, bytes) || !KeepMode(fd, path) || ::fsync(fd) != 0) error = ErrorText(path);
    if (::close(fd) != 0 && !error) error = ErrorText(path);
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = ErrorText(path);
    if (error) ::unlink(temporary.c_str());
    return error;
}

}  // namespace tessaline
