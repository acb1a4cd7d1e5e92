#include "thread_probe.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace tessaline::testing {

namespace {

std::string TaskPath(pid_t tid) { return "/proc/self/task/" + std::to_string(tid); }

}  // namespace

std::optional<std::uint64_t> ThreadCpuTicks(pid_t tid) {
    std::ifstream file(TaskPath(tid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    // The name in parentheses may hold blanks; the fields after it are plain:
    // state is field 3, utime and stime are fields 14 and 15.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;
    std::uint64_t user = 0;
    std::uint64_t system = 0;
    if (!(fields >> user >> system)) return std::nullopt;
    return user + system;
}

bool WaitUntilIdle(pid_t tid, std::chrono::milliseconds window, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto before = ThreadCpuTicks(tid);
        // A measuring interval, not a wait for an event.
        std::this_thread::sleep_for(window);
        const auto after = ThreadCpuTicks(tid);
        if (!before || !after) return false;
        if (*after == *before) return true;
    }
    return false;
}

bool WaitUntilEnded(pid_t tid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::filesystem::exists(TaskPath(tid))) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace tessaline::testing
