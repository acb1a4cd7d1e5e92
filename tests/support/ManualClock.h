// A clock that moves only when a test moves it, or when the code under test
// sleeps: a sleep advances it at once and is recorded. Its calendar and its time
// of day start at kStartWall and kStartTimeOfDay and move with it.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "app/Clock.h"

namespace tessaline::testing {

class ManualClock final : public Clock {
public:
    // 2025-12-12 12:00:00.250 UTC, and 13:05:09.042 local time.
    static constexpr WallTime kStartWall{std::chrono::milliseconds(1765540800250)};
    static constexpr std::chrono::milliseconds kStartTimeOfDay{47109042};

    TimePoint Now() const override { return TimePoint(std::chrono::nanoseconds(elapsed_.load())); }
    WallTime WallNow() const override {
        return kStartWall + std::chrono::duration_cast<WallTime::duration>(Elapsed());
    }
    std::chrono::milliseconds LocalTimeOfDay() const override {
        return kStartTimeOfDay + std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed());
    }
    void SleepFor(std::chrono::milliseconds duration) override {
        std::function<void()> hook;
        {
            std::lock_guard lock(lock_);
            sleeps_.push_back(duration);
            hook = onSleep_;
        }
        if (hook) hook();
        Advance(duration);
    }

    // Called at the start of every sleep, to see what happened before it.
    void OnSleep(std::function<void()> hook) {
        std::lock_guard lock(lock_);
        onSleep_ = std::move(hook);
    }

    void Advance(std::chrono::nanoseconds step) { elapsed_.fetch_add(step.count()); }
    std::vector<std::chrono::milliseconds> Sleeps() const {
        std::lock_guard lock(lock_);
        return sleeps_;
    }

private:
    std::chrono::nanoseconds Elapsed() const { return std::chrono::nanoseconds(elapsed_.load()); }

    std::atomic<std::int64_t> elapsed_{0};
    mutable std::mutex lock_;
    std::vector<std::chrono::milliseconds> sleeps_;
    std::function<void()> onSleep_;
};

}  // namespace tessaline::testing
