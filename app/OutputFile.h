// An output file opened as the user named it, for text that is written as it comes
// (a watch log, a frame capture). What the name leads to decides how:
//
//   a regular file, or none yet   created, or emptied when it exists
//   a character device            written through: a terminal, /dev/null, a serial line
//   a FIFO                        written through while a program reads it; with no
//                                 reader it is refused at once instead of waiting
//   a socket                      connected to and written through
//   a folder                      refused
//   a symbolic link               followed to what it names
//   "-"                           standard output
//
// The reasons name the file, e.g. "Cannot write /dev/full: No space left on device".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

// The name that stands for standard output wherever a file is asked for.
inline constexpr std::string_view kStandardOutputName = "-";

struct FileError {
    std::string text;  // names the file and the reason
};

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opens path as above, closing what was open before; the reason when it cannot.
    std::optional<FileError> Open(const std::filesystem::path& path);
    bool IsOpen() const { return fd_ >= 0; }
    // All of bytes; a short or failed write gives the reason (the rest is lost).
    std::optional<FileError> Write(std::string_view bytes);
    // Closes the file; the reason when the system reports a late write failure.
    // Standard output itself stays open.
    std::optional<FileError> Close();
    // The name as the reasons give it: the path, or "standard output" for "-".
    const std::string& Name() const { return name_; }

private:
    int fd_ = -1;
    std::string name_;
};

}  // namespace tessaline
