// What another thread of this process does, read from /proc: whether it still
// exists and how much CPU time it uses. Lets a test see that a thread sleeps
// while it waits and ends when told to, whatever call it waits in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tessaline::testing {

// CPU time (user and system) that thread tid has used, in clock ticks; empty once
// it has ended.
std::optional<std::uint64_t> ThreadCpuTicks(pid_t tid);

// Waits up to timeout for a window in which thread tid, still alive, uses no CPU
// time at all. A thread that spins never gets one.
bool WaitUntilIdle(pid_t tid, std::chrono::milliseconds window = std::chrono::milliseconds(300),
                   std::chrono::milliseconds timeout = std::chrono::seconds(5));

// Waits up to timeout for thread tid to end.
bool WaitUntilEnded(pid_t tid, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace tessaline::testing
