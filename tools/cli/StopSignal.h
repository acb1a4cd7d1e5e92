// The end of a command that runs until interrupted: SIGINT or SIGTERM ask it to
// stop at its next turn, so it still disconnects and prints its figures.
#pragma once

#include <chrono>

namespace tessaline::cli {

void StopOnSignals();
bool StopRequested();

// The time a run of seconds (0: no limit) ends.
std::chrono::steady_clock::time_point RunEnd(double seconds);

}  // namespace tessaline::cli
