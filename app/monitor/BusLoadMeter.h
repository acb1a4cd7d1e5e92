// The bus load of the status bar: frames read from the adapter per second, measured
// over at least one second.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/Clock.h"

namespace tessaline {

class BusLoadMeter {
public:
    explicit BusLoadMeter(Clock::TimePoint start) : last_(start) {}

    // When a second has passed since the last measure, takes the count of frames
    // since then (takeCount() reads and zeroes it) and measures anew.
    template <typename TakeCount>
    void Update(Clock::TimePoint now, TakeCount&& takeCount) {
        const std::chrono::duration<double> elapsed = now - last_;
        if (elapsed < std::chrono::seconds(1)) return;
        // nearbyint rounds halves to even in the default rounding mode.
        perSecond_ = static_cast<std::int64_t>(std::nearbyint(static_cast<double>(takeCount()) / elapsed.count()));
        last_ = now;
    }

    std::int64_t PerSecond() const { return perSecond_; }
    std::string Text() const { return " CAN load:" + std::to_string(perSecond_) + "msg/sec"; }

private:
    Clock::TimePoint last_;
    std::int64_t perSecond_ = 0;
};

}  // namespace tessaline
