// What the tools' procedures have asked of each device, for the receive drain: from
// each device at most one register, whose frames to the workbench are queued.
#pragma once

#include <array>
#include <cstdint>

#include "annotated_mutex.h"
#include "app/buslink/FrameInterest.h"

namespace tessaline {

class AskedRegisters final : public FrameInterest {
public:
    // valuesOnly: only frames with data count (a read's answer); otherwise an empty
    // frame counts as well (the end of a block).
    explicit AskedRegisters(bool valuesOnly);

    // Called on the driver's thread, under the dispatch's selector lock.
    bool Wants(const CanFrame& frame) const override;
    void Set(std::uint8_t device, std::uint8_t reg);
    void Clear(std::uint8_t device);
    void ClearAll();

private:
    static constexpr int kNone = -1;
    const bool valuesOnly_;
    mutable ucan::Mutex lock_;
    std::array<int, 64> reg_ GUARDED_BY(lock_){};
};

}  // namespace tessaline
