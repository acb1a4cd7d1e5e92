// The time source of every time-out, pause and time stamp in the core. The program
// uses the steady clock and the calendar; tests drive a manual one, so time-outs
// are tested without waiting them out in real time and time stamps are known.
#pragma once

#include <chrono>

namespace tessaline {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using WallTime = std::chrono::system_clock::time_point;

    virtual ~Clock() = default;
    virtual TimePoint Now() const = 0;
    virtual void SleepFor(std::chrono::milliseconds duration) = 0;
    // The calendar time now, for time stamps that are logged.
    virtual WallTime WallNow() const { return std::chrono::system_clock::now(); }
    // The local time of day now, since midnight, as the watch view shows it.
    virtual std::chrono::milliseconds LocalTimeOfDay() const { return LocalTimeOfDayAt(WallNow()); }

    // The local time of day at wall, in the time zone of the process.
    static std::chrono::milliseconds LocalTimeOfDayAt(WallTime wall);
};

// The steady clock, the calendar and a real sleep.
Clock& SystemClock();

}  // namespace tessaline
