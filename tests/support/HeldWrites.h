// A port that takes nothing: every frame the scripted driver is asked to write is
// recorded and then held, the write not returning, until Release or until the hold
// limit has passed (a slow adapter rather than a dead one).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "FakeDriver.h"

namespace tessaline::testing {

class HeldWrites {
public:
    explicit HeldWrites(FakeDriver& driver, std::chrono::milliseconds holdLimit = std::chrono::seconds(30))
        : driver_(driver), holdLimit_(holdLimit) {
        driver_.setWriteHook(&HeldWrites::OnWrite, this);
    }
    // Lets the held writes go; the driver returns from removing the hook only once
    // no write is inside it, so none can reach this object after it is gone.
    ~HeldWrites() {
        Release();
        driver_.setWriteHook(nullptr, nullptr);
    }
    HeldWrites(const HeldWrites&) = delete;
    HeldWrites& operator=(const HeldWrites&) = delete;

    // Waits up to timeout until a write is being held; true when one is.
    bool WaitUntilHolding(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, timeout, [&] { return holding_ > 0; });
    }

    // Lets every held write return, and every later one pass.
    void Release() {
        {
            std::lock_guard lock(lock_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    static void OnWrite(const CanFrame*, void* context) {
        auto* self = static_cast<HeldWrites*>(context);
        std::unique_lock lock(self->lock_);
        ++self->holding_;
        self->changed_.notify_all();
        self->changed_.wait_for(lock, self->holdLimit_, [&] { return self->released_; });
        --self->holding_;
        self->changed_.notify_all();
    }

    FakeDriver& driver_;
    const std::chrono::milliseconds holdLimit_;
    std::mutex lock_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool released_ = false;
};

}  // namespace tessaline::testing
