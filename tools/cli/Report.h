// Output of the commands: records on standard output as text or, with --json, one
// JSON object per line; failures as one line on standard error.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "app/settings/AccessLevel.h"

namespace tessaline::cli {

void PrintRecord(bool json, const nlohmann::json& record, const std::string& text);

// Prints "tessaline-cli: message" on standard error and returns status.
int Fail(int status, const std::string& message);

// kSuccess when level reaches needed; otherwise the failure, naming the command.
int RequireLevel(AccessLevel level, AccessLevel needed, const std::string& command);

}  // namespace tessaline::cli
