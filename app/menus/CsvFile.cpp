#include "app/menus/CsvFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/AtomicFile.h"
#include "app/menus/CsvWriter.h"

namespace tessaline {

namespace {

// The whole file, or nothing when it cannot be opened or read (a folder, say).
std::optional<std::string> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) {
            ::close(fd);
            return count == 0 ? std::optional(std::move(bytes)) : std::nullopt;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace

std::optional<std::string> SaveCsv(const std::string& path, const ItemList& items, std::string_view date) {
    return ReplaceFileAtomically(path, CsvText(items, date));
}

CsvLoadResult LoadCsv(const std::string& path, ItemList& items) {
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return {false, kCsvReadErrorText};
    return ReadCsvText(*bytes, items);
}

}  // namespace tessaline
