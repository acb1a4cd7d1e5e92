#include "StopSignal.h"

#include <signal.h>

#include <csignal>

namespace tessaline::cli {

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

void StopOn(int signal) {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // The second signal finds the default action again; a write that was waiting for
    // a slow reader goes on rather than failing.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void StopOnSignals() {
    StopOn(SIGINT);
    StopOn(SIGTERM);
    std::signal(SIGPIPE, SIG_IGN);
}

bool StopRequested() { return stopSignal != 0; }

int InterruptedStatus() { return 128 + stopSignal; }

std::chrono::steady_clock::time_point RunEnd(double seconds) {
    using Clock = std::chrono::steady_clock;
    if (seconds <= 0) return Clock::time_point::max();
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace tessaline::cli
