// The registers under watch: at most eight references into the ItemList.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "app/MenuItemType.h"
#include "app/buslink/FrameInterest.h"

namespace tessaline {

// MenuItemType::watchMode: how a watched item gets its values.
inline constexpr std::uint8_t kWatchInsert = 0;  // listened to while in the list
inline constexpr std::uint8_t kWatchListen = 1;  // values that arrive anyway
inline constexpr std::uint8_t kWatchPoll = 2;    // asked for again and again

class WatchList final : public FrameInterest {
public:
    static constexpr std::size_t kCapacity = 8;

    // Returns false when the list is full.
    bool Add(MenuItemType* item) {
        std::lock_guard lock(lock_);
        if (count_ == kCapacity) return false;
        items_[count_++] = item;
        return true;
    }

    // Calls visit(MenuItemType&) for every entry with the list locked; visit must
    // not take another shared lock.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        std::lock_guard lock(lock_);
        for (std::size_t i = 0; i < count_; ++i) visit(*items_[i]);
    }

    // Empties the list; returns what it held, in order.
    std::vector<MenuItemType*> TakeAll() {
        std::lock_guard lock(lock_);
        std::vector<MenuItemType*> taken(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(count_));
        count_ = 0;
        return taken;
    }

    bool Wants(const CanFrame& frame) const override {
        std::lock_guard lock(lock_);
        for (std::size_t i = 0; i < count_; ++i) {
            if (FrameConcernsItem(frame, *items_[i])) return true;
        }
        return false;
    }

private:
    mutable std::mutex lock_;
    std::array<MenuItemType*, kCapacity> items_{};
    std::size_t count_ = 0;
};

}  // namespace tessaline
