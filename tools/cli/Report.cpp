#include "Report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "ExitStatus.h"
#include "TerminalText.h"

namespace tessaline::cli {

namespace {

// errno of the first failed write to standard output; 0 while none failed.
int outputError = 0;
bool outputFailureSaid = false;

void NoteOutputError() {
    if (outputError == 0) outputError = errno != 0 ? errno : EIO;
}

void Write(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) NoteOutputError();
}

}  // namespace

void PrintRecord(bool json, const nlohmann::json& record, const std::string& text) {
    // Device texts are UTF-8; a byte that is not shows as U+FFFD in JSON.
    if (json) Write(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
    else Write(EscapedForTerminal(text) + '\n');
}

void PrintBytes(std::string_view bytes) { Write(bytes); }

bool FlushOutput() {
    if (std::fflush(stdout) != 0) NoteOutputError();
    return outputError == 0;
}

int FailOutput() {
    if (outputFailureSaid) return kFileError;
    outputFailureSaid = true;
    return Fail(kFileError, std::string("cannot write standard output: ") + std::strerror(outputError));
}

int FinishOutput(int status) {
    FlushOutput();
    // Closing tells of a write the system took but could not finish; a standard
    // output that was closed before the program began is no failure of ours.
    errno = 0;
    if (std::fclose(stdout) != 0 && errno != EBADF) NoteOutputError();
    if (outputError == 0) return status;
    FailOutput();
    return status == kSuccess ? kFileError : status;
}

int Fail(int status, const std::string& message) {
    std::cerr << "tessaline-cli: " << EscapedForTerminal(message) << std::endl;
    return status;
}

void Note(const std::string& message) { std::cerr << "tessaline-cli: note: " << EscapedForTerminal(message) << std::endl; }

int RequireLevel(AccessLevel level, AccessLevel needed, const std::string& command) {
    if (level >= needed) return kSuccess;
    static constexpr const char* kNames[] = {"User", "Service", "Advanced"};
    return Fail(kAccessLevel, command + " needs the " + kNames[static_cast<int>(needed)] + " access level (--level " +
                                  std::to_string(static_cast<int>(needed)) + " with its password)");
}

}  // namespace tessaline::cli
