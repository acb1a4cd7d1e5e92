#include "app/tools/FrameCapture.h"

#include <chrono>

namespace tessaline {

FrameCapture::FrameCapture(std::size_t capacity) : capacity_(capacity) { frames_.reserve(capacity); }

void FrameCapture::Push(const CanFrame& frame, FrameDirection direction) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
    std::lock_guard lock(lock_);
    if (frames_.size() >= capacity_) {
        ++dropped_;
        return;
    }
    frames_.push_back({frame, direction, micros});
    ++captured_;
}

void FrameCapture::TakeAll(std::vector<CapturedFrame>& batch) {
    batch.clear();
    if (batch.capacity() < capacity_) batch.reserve(capacity_);
    std::lock_guard lock(lock_);
    frames_.swap(batch);
}

std::uint64_t FrameCapture::Captured() const {
    std::lock_guard lock(lock_);
    return captured_;
}

std::uint64_t FrameCapture::Dropped() const {
    std::lock_guard lock(lock_);
    return dropped_;
}

}  // namespace tessaline
