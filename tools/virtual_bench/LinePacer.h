// Paces one direction of a serial line of a given bit rate, 10 bits a byte
// (start, 8 data, stop). A rate of 0 means no pacing.
#pragma once

#include <chrono>
#include <cstddef>

namespace tessaline::bench {

class LinePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit LinePacer(unsigned bitsPerSecond) : bitsPerSecond_(bitsPerSecond) {}

    // Bytes handed to the line at now; they follow what is still on it. Returns
    // when the last of them has crossed the line (now without pacing).
    Clock::time_point Sent(std::size_t bytes, Clock::time_point now) {
        if (bitsPerSecond_ == 0) return now;
        const auto start = freeAt_ > now ? freeAt_ : now;
        freeAt_ = start + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
                              static_cast<long long>(bytes) * 10 * 1'000'000'000LL / bitsPerSecond_));
        return freeAt_;
    }

private:
    unsigned bitsPerSecond_;
    Clock::time_point freeAt_{};
};

}  // namespace tessaline::bench
