// A clock that moves only when a test moves it, or when the code under test
// sleeps: a sleep advances it at once and is recorded.
#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "app/Clock.h"

namespace tessaline::testing {

class ManualClock final : public Clock {
public:
    TimePoint Now() const override { return TimePoint(std::chrono::nanoseconds(elapsed_.load())); }
    void SleepFor(std::chrono::milliseconds duration) override {
        {
            std::lock_guard lock(lock_);
            sleeps_.push_back(duration);
        }
        Advance(duration);
    }

    void Advance(std::chrono::nanoseconds step) { elapsed_.fetch_add(step.count()); }
    std::vector<std::chrono::milliseconds> Sleeps() const {
        std::lock_guard lock(lock_);
        return sleeps_;
    }

private:
    std::atomic<std::int64_t> elapsed_{0};
    mutable std::mutex lock_;
    std::vector<std::chrono::milliseconds> sleeps_;
};

}  // namespace tessaline::testing
