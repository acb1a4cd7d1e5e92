// Whole-file reads and replacements that never leave a half-written file behind.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

struct FileError {
    std::string text;  // names the file and the reason
};

// The file's bytes; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

// Writes bytes to a new file beside path, flushes it to the disk and renames it over
// path, so path holds either its old contents or all of the new ones. A symbolic
// link at path is followed: its target is replaced, the link stays. An existing
// file keeps its permission bits.
std::optional<FileError> ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tessaline
