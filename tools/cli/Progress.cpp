/*
 * Draws and erases a progress line on standard error, redrawing it in place after a carriage
 * return. The last line drawn is remembered, so an unchanged line is not redrawn and a shorter
 * line blanks out the rest of a longer one. Clear, which the destructor also calls, leaves the
 * terminal line empty.
 */
#include "Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace tessaline::cli {

namespace {

constexpr std::size_t kBarWidth = 30;

}  // namespace

Progress::Progress() : enabled_(isatty(STDERR_FILENO) == 1) {}

void Progress::Show(const std::string& label, std::size_t done, std::size_t total) {
    if (!enabled_) return;
    std::string line = label;
    if (total > 0) {
        // Example: done 5 of total 12 gives 5*30/12 = 12 filled cells and 41%. Both min calls cap
        // the result when done exceeds total.
        const std::size_t filled = std::min(kBarWidth, done * kBarWidth / total);
        line += " [" + std::string(filled, '#') + std::string(kBarWidth - filled, ' ') + "] " +
                std::to_string(std::min<std::size_t>(100, done * 100 / total)) + "%";
    } else if (done > 0) {
        line += " " + std::to_string(done);
    }
    if (line == last_) return;
    // Pads over the rest of a longer line drawn before.
    const std::size_t width = std::max(line.size(), last_.size());
    std::fprintf(stderr, "\r%-*s", static_cast<int>(width), line.c_str());
    std::fflush(stderr);
    last_ = line;
    drawn_ = true;
}

void Progress::Clear() {
    if (!drawn_) return;
    // Spaces as wide as the last line, then a carriage return, leave the cursor at the start of an
    // empty line.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(last_.size()), "");
    std::fflush(stderr);
    drawn_ = false;
    last_.clear();
}

}  // namespace tessaline::cli
