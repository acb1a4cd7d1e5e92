/*
 * Keeps, per device, the one register whose answers the dispatch should queue, with kNone meaning
 * nothing asked. Set, Clear and ClearAll run on the procedure's thread and Wants on the driver's,
 * so each access holds lock_.
 */
#include "app/menus/AskedRegisters.h"

#include "app/buslink/FrameId.h"

namespace tessaline {

AskedRegisters::AskedRegisters(bool valuesOnly) : valuesOnly_(valuesOnly) { ClearAll(); }

bool AskedRegisters::Wants(const CanFrame& frame) const {
    // The data-length test needs no table, so it runs before the lock.
    if (valuesOnly_ && frame.Dlc == 0) return false;
    const std::uint8_t device = FrameSource(frame);
    ucan::MutexLock lock(lock_);
    const int reg = reg_[device & kMaxNode];
    return reg != kNone && FrameMatches(frame, kPcNode, device, static_cast<std::uint8_t>(reg));
}

void AskedRegisters::Set(std::uint8_t device, std::uint8_t reg) {
    ucan::MutexLock lock(lock_);
    reg_[device & kMaxNode] = reg;
}

void AskedRegisters::Clear(std::uint8_t device) {
    ucan::MutexLock lock(lock_);
    reg_[device & kMaxNode] = kNone;
}

void AskedRegisters::ClearAll() {
    ucan::MutexLock lock(lock_);
    reg_.fill(kNone);
}

}  // namespace tessaline
