// Where the watch log's lines end up: a file, or whatever a test puts there. Only
// the log writer's thread uses a sink, so a slow one holds up nobody else.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

class LogSink {
public:
    virtual ~LogSink() = default;
    // Writes line whole; the reason when it could not.
    virtual std::optional<std::string> Write(std::string_view line) = 0;
    // Ends the log; the reason when the system reports a late write failure.
    virtual std::optional<std::string> Close() { return std::nullopt; }
};

// Opens path as OutputFile does (a regular file is created anew, a device or FIFO
// written through, "-" is standard output) as a sink; nullptr, with the reason in
// failure, when it cannot.
std::unique_ptr<LogSink> CreateLogFile(const std::string& path, std::string& failure);

}  // namespace tessaline
