/*
 * Opens a named file without blocking and uses fstat on the same descriptor to check that it is a
 * regular file within the size bound. It then reads to the end while enforcing the bound again.
 * Every refusal comes back as a reason text with no bytes.
 */
#include "app/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tessaline {

namespace {

InputFileBytes Failure(std::string reason) { return {{}, std::move(reason)}; }

}  // namespace

InputFileBytes ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // Without waiting: opening a FIFO must not block before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Failure(std::strerror(errno));
    struct stat found {};
    InputFileBytes result;
    if (::fstat(fd, &found) != 0) {
        result = Failure(std::strerror(errno));
    } else if (S_ISDIR(found.st_mode)) {
        // A folder can be opened read-only, so it is fstat that catches it here.
        result = Failure(std::strerror(EISDIR));
    } else if (!S_ISREG(found.st_mode)) {
        result = Failure("not a regular file");
    } else if (static_cast<std::uintmax_t>(found.st_size) > maxBytes) {
        result = Failure("larger than " + std::to_string(maxBytes) + " bytes");
    } else {
        // Read to the end: a file that grew since fstat is still held to the bound.
        result.bytes.reserve(static_cast<std::size_t>(found.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                result = Failure(std::strerror(errno));
                break;
            }
            if (n == 0) break;
            // Written as a subtraction, which never underflows because the bytes held never exceed
            // maxBytes: with a bound of 1024, 1000 bytes held and 100 more read, 100 > 24 refuses
            // the file.
            if (static_cast<std::size_t>(n) > maxBytes - result.bytes.size()) {
                result = Failure("larger than " + std::to_string(maxBytes) + " bytes");
                break;
            }
            result.bytes.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return result;
}

}  // namespace tessaline
