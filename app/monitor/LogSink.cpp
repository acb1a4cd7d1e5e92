/*
 * Provides the file sink: LogFile wraps an OutputFile and turns each FileError into its text, and
 * CreateLogFile opens one, giving nullptr and the reason when it cannot.
 */
#include "app/monitor/LogSink.h"

#include <utility>

#include "app/OutputFile.h"

namespace tessaline {

namespace {

std::optional<std::string> Reason(std::optional<FileError> error) {
    if (!error) return std::nullopt;
    return std::move(error->text);
}

class LogFile final : public LogSink {
public:
    std::optional<std::string> Open(const std::string& path) { return Reason(file_.Open(path)); }
    // A full disk, a removed stick: the line is lost.
    std::optional<std::string> Write(std::string_view line) override { return Reason(file_.Write(line)); }
    std::optional<std::string> Close() override { return Reason(file_.Close()); }

private:
    OutputFile file_;
};

}  // namespace

std::unique_ptr<LogSink> CreateLogFile(const std::string& path, std::string& failure) {
    auto file = std::make_unique<LogFile>();
    // The sink is returned only once open; a failed open passes its reason out through failure.
    if (auto reason = file->Open(path)) {
        failure = std::move(*reason);
        return nullptr;
    }
    return file;
}

}  // namespace tessaline
