#include "app/OutputFile.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tessaline {

namespace {

constexpr mode_t kOpenMode = 0666;  // less the umask

FileError WriteErrorFor(const std::string& name, int error) { return {"Cannot write " + name + ": " + std::strerror(error)}; }

// A socket has no file to open: its listener is connected to, as a stream or, when
// it takes only datagrams, as those.
int ConnectSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    for (const int type : {SOCK_STREAM, SOCK_DGRAM}) {
        const int fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        const int error = errno;
        ::close(fd);
        errno = error;
        if (error != EPROTOTYPE) return -1;
    }
    return -1;
}

}  // namespace

OutputFile::~OutputFile() { Close(); }

std::optional<FileError> OutputFile::Open(const std::filesystem::path& path) {
    Close();
    if (path == kStandardOutputName) {
        name_ = "standard output";
        // A duplicate, so closing this file leaves standard output to its owner.
        fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
        return fd_ < 0 ? std::optional(WriteErrorFor(name_, errno)) : std::nullopt;
    }
    name_ = path.string();
    struct stat found {};
    const bool exists = ::stat(path.c_str(), &found) == 0;
    if (exists && S_ISDIR(found.st_mode)) return WriteErrorFor(name_, EISDIR);
    if (exists && S_ISSOCK(found.st_mode)) {
        fd_ = ConnectSocket(path);
        return fd_ < 0 ? std::optional(WriteErrorFor(name_, errno)) : std::nullopt;
    }
    // Only a regular file is emptied; a device or FIFO is written as it is. A FIFO
    // is opened without waiting, which fails at once when nobody reads it.
    const bool regular = !exists || S_ISREG(found.st_mode);
    const int flags = O_WRONLY | O_CLOEXEC | O_NONBLOCK | (regular ? O_CREAT | O_TRUNC : 0);
    const int fd = ::open(path.c_str(), flags, kOpenMode);
    if (fd < 0) {
        if (errno == ENXIO && exists && S_ISFIFO(found.st_mode)) {
            return FileError{"Cannot write " + name_ + ": no program is reading the FIFO"};
        }
        return WriteErrorFor(name_, errno);
    }
    // Writes wait for a slow reader like any other writer's.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
    return std::nullopt;
}

std::optional<FileError> OutputFile::Write(std::string_view bytes) {
    if (fd_ < 0) return WriteErrorFor(name_, EBADF);
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return WriteErrorFor(name_, errno);
        if (written == 0) return WriteErrorFor(name_, EIO);
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::nullopt;
}

std::optional<FileError> OutputFile::Close() {
    if (fd_ < 0) return std::nullopt;
    const int result = ::close(std::exchange(fd_, -1));
    // After close the descriptor is gone whatever it says; EINTR is no loss.
    if (result != 0 && errno != EINTR) return WriteErrorFor(name_, errno);
    return std::nullopt;
}

}  // namespace tessaline
