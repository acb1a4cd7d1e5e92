// Reading a file the user names as input, taken only when it is a regular file of
// a size the caller can use: a folder, a device or FIFO (which could block or never
// end) or a file beyond the bound is refused with the reason, before any byte is
// used.
//
//   ReadRegularFile("pump.bin", 1024)  -> its bytes
//   ReadRegularFile("/tmp", 1024)      -> failure "Is a directory"
//   ReadRegularFile("/dev/zero", 1024) -> failure "not a regular file"
//   a 2000-byte file, bound 1024       -> failure "larger than 1024 bytes"
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tessaline {

struct InputFileBytes {
    std::string bytes;
    std::optional<std::string> failure;  // why nothing was read; the file is not named
};

InputFileBytes ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace tessaline
