#include "Report.h"

#include <iostream>

#include "ExitStatus.h"

namespace tessaline::cli {

void PrintRecord(bool json, const nlohmann::json& record, const std::string& text) {
    // Device texts are kept as they came: a byte that is no UTF-8 shows as U+FFFD.
    if (json) std::cout << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    else std::cout << text << '\n';
}

int Fail(int status, const std::string& message) {
    std::cerr << "tessaline-cli: " << message << std::endl;
    return status;
}

int RequireLevel(AccessLevel level, AccessLevel needed, const std::string& command) {
    if (level >= needed) return kSuccess;
    static constexpr const char* kNames[] = {"User", "Service", "Advanced"};
    return Fail(kAccessLevel, command + " needs the " + kNames[static_cast<int>(needed)] + " access level (--level " +
                                  std::to_string(static_cast<int>(needed)) + " with its --password)");
}

}  // namespace tessaline::cli
