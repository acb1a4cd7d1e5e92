// What the watch load runs measure about the process, and the bench they share.
#pragma once

#include <optional>
#include <string>

namespace tessaline::bench_monitor {

// CPU seconds of the thread named BrowserTread (user + system).
double WorkerCpuSeconds();

// kB of the process's peak resident set ("VmHWM:") or current one ("VmRSS:").
long MemoryKb(const char* key);

// The default bench with the load-test device sending a listened register every
// 10 ms, the bench's shortest period; the file's path, nullopt when it cannot be made.
std::optional<std::string> FastBenchFile();

}  // namespace tessaline::bench_monitor

namespace tessaline {

// The real window on the bench of benchFile: eight rows streaming into the watch
// view for seconds while a probe timer on the GUI thread measures its longest stall.
bool WindowRun(double seconds, const std::string& benchFile);

}  // namespace tessaline
