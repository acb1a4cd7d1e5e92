// The time source of every time-out and pause in the core. The program uses the
// steady clock; tests drive a manual one, so time-outs are tested without waiting
// them out in real time.
#pragma once

#include <chrono>

namespace tessaline {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepFor(std::chrono::milliseconds duration) = 0;
};

// The steady clock and a real sleep.
Clock& SystemClock();

}  // namespace tessaline
