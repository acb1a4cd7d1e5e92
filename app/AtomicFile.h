// Whole-file reads and replacements that never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/OutputFile.h"

namespace tessaline {

// The file's bytes; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes bytes as the whole content of what path names, as the user named it:
// - a regular file, or none yet: the bytes go to a new file beside it, which is
//   flushed to the disk and renamed over path, so path holds either its old
//   contents or all of the new ones; an existing file keeps its permission bits;
// - a character device, FIFO or socket: written through and left as it is (a FIFO
//   nobody reads is refused at once), see OutputFile;
// - a folder: refused;
// - "-": standard output (callers that print through stdio flush it first).
// A symbolic link is followed: what it names is written, the link stays. The
// reason names the file.
std::optional<FileError> ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tessaline
