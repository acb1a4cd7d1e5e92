#include "app/buslink/FrameSender.h"

#include <pthread.h>

#include <utility>

namespace tessaline {

void FrameSender::Start(std::function<void(CanFrame&)> write) {
    Stop(std::chrono::milliseconds(0));
    {
        ucan::MutexLock lock(lock_);
        running_ = true;
    }
    thread_ = std::thread([this, write = std::move(write)] { Run(write); });
}

void FrameSender::Stop(std::chrono::milliseconds flushLimit) {
    {
        ucan::MutexLock lock(lock_);
        if (!running_) return;
        changed_.WaitFor(lock_, flushLimit, [&]() REQUIRES(lock_) { return frames_.empty() && !writing_; });
        running_ = false;
        refused_ += frames_.size();
        frames_.clear();
    }
    changed_.NotifyAll();
    thread_.join();
}

FrameSender::Queued FrameSender::Push(const CanFrame& frame) {
    {
        ucan::MutexLock lock(lock_);
        if (!running_) return Queued::Stopped;
        if (frames_.size() >= kCapacity) {
            ++refused_;
            return Queued::Full;
        }
        frames_.push_back(frame);
    }
    changed_.NotifyAll();
    return Queued::Yes;
}

bool FrameSender::WaitUntilSent(std::chrono::milliseconds timeout) {
    ucan::MutexLock lock(lock_);
    return changed_.WaitFor(lock_, timeout, [&]() REQUIRES(lock_) { return frames_.empty() && !writing_; });
}

std::uint64_t FrameSender::Refused() const {
    ucan::MutexLock lock(lock_);
    return refused_;
}

void FrameSender::Run(const std::function<void(CanFrame&)>& write) {
    pthread_setname_np(pthread_self(), "FrameSender");
    for (;;) {
        CanFrame frame;
        {
            ucan::MutexLock lock(lock_);
            writing_ = false;
            changed_.NotifyAll();
            changed_.Wait(lock_, [&]() REQUIRES(lock_) { return !running_ || !frames_.empty(); });
            if (!running_) return;
            frame = frames_.front();
            frames_.pop_front();
            writing_ = true;
        }
        write(frame);
    }
}

}  // namespace tessaline
