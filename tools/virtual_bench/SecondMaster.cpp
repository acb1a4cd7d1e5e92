/*
 * Acts as another bus master that reads device registers in turn at a fixed period. Advance sends
 * at most one read request per call when due, cycling through the targets given; NextDue tells
 * when it is due next.
 */
#include "SecondMaster.h"

#include "app/buslink/BusFrame.h"

namespace tessaline::bench {

SecondMaster::SecondMaster(const SecondMasterDescription& description, BenchTime now)
    : address_(description.address), period_(description.period), enabled_(description.enabled), next_(now) {}

void SecondMaster::Enable(bool on, BenchTime now) {
    // Re-enabling makes the next request due at once.
    if (on && !enabled_) next_ = now;
    enabled_ = on;
}

void SecondMaster::Advance(const std::vector<std::pair<std::uint8_t, std::uint8_t>>& targets, BenchTime now,
                           std::vector<CanFrame>& out) {
    if (!enabled_ || next_ > now) return;
    next_ += period_;
    // After a long gap the next request is one period from now, not a burst.
    if (next_ <= now) next_ = now + period_;
    if (targets.empty()) return;
    // Each pair is device, register; turn_ walks them round-robin.
    const auto& [device, number] = targets[turn_++ % targets.size()];
    out.push_back(BusFrame(device, address_, number, fl::Rtr));
}

std::optional<BenchTime> SecondMaster::NextDue() const {
    if (!enabled_) return std::nullopt;
    return next_;
}

}  // namespace tessaline::bench
