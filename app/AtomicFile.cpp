/*
 * Reads files whole and replaces a file's contents so that a crash leaves either the old bytes or
 * the new ones. ReplaceFileAtomically sends standard output and existing non-regular places to
 * OutputFile. For anything else it resolves a symbolic link and writes a hidden temporary in the
 * target's folder with the target's mode. It then flushes the temporary, renames it over the
 * target and flushes the folder. If a step fails after the temporary exists, the temporary is
 * unlinked and the error names the target.
 */
#include "app/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tessaline {

namespace {

namespace fs = std::filesystem;

// The mode for a target that does not exist yet; mkostemp creates the temporary as 0600, and it
// then takes either this mode or the old file's mode.
constexpr mode_t kModeOfNewFile = 0644;

FileError ErrorFor(const fs::path& path, const char* what, int error) {
    return {std::string(what) + " " + path.string() + ": " + std::strerror(error)};
}

// What path names, a symbolic link followed, is neither a regular file nor absent:
// a device, FIFO, socket or folder, which is written through or refused, never
// replaced.
bool IsSpecialPlace(const fs::path& path) {
    struct stat found {};
    return ::stat(path.c_str(), &found) == 0 && !S_ISREG(found.st_mode);
}

std::optional<FileError> WriteThrough(const fs::path& path, std::string_view bytes) {
    OutputFile file;
    if (auto error = file.Open(path)) return error;
    if (auto error = file.Write(bytes)) return error;
    return file.Close();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Only a link is resolved, so the rename replaces the file the link names and the link itself
// survives; if resolving fails, the path is used as given.
fs::path ResolvedTarget(const fs::path& path) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) return path;
    const fs::path target = fs::weakly_canonical(path, error);
    return error ? path : target;
}

// The directory entry of the rename must reach the disk too, or a crash could bring
// back the old name.
void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ::close(fd);
            if (got < 0) return std::nullopt;
            return bytes;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
}

std::optional<FileError> ReplaceFileAtomically(const fs::path& path, std::string_view bytes) {
    if (path == kStandardOutputName || IsSpecialPlace(path)) return WriteThrough(path, bytes);
    const fs::path target = ResolvedTarget(path);
    // The temporary sits beside the target so that the rename stays within one filesystem:
    // "data/pump.csv" gives "data/.pump.csv.XXXXXX", and mkostemp fills in the Xs.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    if (target.parent_path().empty()) temporary = "." + target.filename().string() + ".XXXXXX";

    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return ErrorFor(target, "Cannot create a file beside", errno);

    struct stat existing {};
    // The mask 07777 keeps the set-id and sticky bits as well as the permissions.
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : kModeOfNewFile;
    const bool written = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved now, because close can overwrite errno.
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        // If writing succeeded, the failure came from close and errno still holds its code.
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return ErrorFor(target, "Cannot write", error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return ErrorFor(target, "Cannot replace", error);
    }
    SyncFolder(target.parent_path());
    return std::nullopt;
}

}  // namespace tessaline
