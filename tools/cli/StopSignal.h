// Ctrl-C and SIGTERM ask the running command to stop at its next turn, so that it
// still runs the disconnect sequence (listening stopped, the devices' error reports
// switched off) and prints what it must. A second signal ends the program at once.
// A reader that goes away (SIGPIPE) shows as a write error instead.
#pragma once

#include <chrono>

namespace tessaline::cli {

// Installs the handlers; the first thing main does.
void StopOnSignals();
bool StopRequested();
// The exit status of a command that a signal stopped: 128 plus its number.
int InterruptedStatus();

// The time a run of seconds (0: no limit) ends.
std::chrono::steady_clock::time_point RunEnd(double seconds);

}  // namespace tessaline::cli
