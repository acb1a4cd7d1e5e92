/*
 * Reads this process's figures from Linux's /proc and writes a faster bench: WorkerCpuSeconds
 * scans each thread's comm and stat files, MemoryKb scans the status file, and FastBenchFile
 * copies default.json with its 50 ms listen period made 10 ms.
 */
#include "MonitorFigures.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tessaline::bench_monitor {

// CPU seconds of the thread named BrowserTread (user + system).
double WorkerCpuSeconds() {
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr) return 0;
    double seconds = 0;
    while (const dirent* entry = readdir(tasks)) {
        const std::string dir = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(dir + "/comm");
        std::string name;
        if (!std::getline(comm, name) || name != "BrowserTread") continue;
        std::ifstream stat(dir + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The name in stat may contain spaces or parentheses, so fields are counted from after the
        // last ')' and its space, the first being field 3.
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stoul(field);
            if (i == 15) stime = std::stoul(field);
        }
        // Clock ticks to seconds: 250 ticks at 100 per second give 2.5 s; a later thread of the
        // same name replaces the figure.
        seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    closedir(tasks);
    return seconds;
}

// kB of the process's peak resident set (VmHWM) or current one (VmRSS).
long MemoryKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The key carries its colon; atol skips the padding after it and stops before "kB".
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key) + 1);
    }
    return -1;
}

std::optional<std::string> FastBenchFile() {
    std::ifstream in(std::string(BENCH_DIR) + "/default.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string slow = "\"listenPeriodMs\": 50,";
    const auto at = text.find(slow);
    if (at == std::string::npos) return std::nullopt;
    text.replace(at, slow.size(), "\"listenPeriodMs\": 10,");
    const std::string file = "/tmp/tessaline-bench-monitor.json";
    std::ofstream(file) << text;
    return file;
}

}  // namespace tessaline::bench_monitor
