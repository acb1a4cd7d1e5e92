// Output of the commands: records on standard output as text or, with --json, one
// JSON object per line; failures as one line on standard error. Plain text shows
// control characters escaped. Standard output is checked: a write that failed (a
// full disk, a reader gone) is remembered and ends the command with status 1.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "app/settings/AccessLevel.h"

namespace tessaline::cli {

void PrintRecord(bool json, const nlohmann::json& record, const std::string& text);
// Bytes as they are: a CSV file, a data file block.
void PrintBytes(std::string_view bytes);
// Sends what was printed on its way, so a pipe sees each line as it is made; false
// once any write to standard output has failed.
bool FlushOutput();
// For a command that stops because standard output failed: says so, once for the
// whole run, and returns kFileError.
int FailOutput();

// The end of every command: flushes and closes standard output. A failure of it
// turns success into kFileError, with one message.
int FinishOutput(int status);

// Prints "tessaline-cli: message" on standard error and returns status.
int Fail(int status, const std::string& message);
// "tessaline-cli: note: message" on standard error.
void Note(const std::string& message);

// kSuccess when level reaches needed; otherwise the failure, naming the command.
int RequireLevel(AccessLevel level, AccessLevel needed, const std::string& command);

}  // namespace tessaline::cli
