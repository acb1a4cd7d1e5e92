// The registers under watch: at most eight references into the ItemList, one row of
// the watch view each, with what moves with the rows (their new texts and pending
// log fields), the chart's sample buffer and the watch log. One lock guards it all:
// the receive drain takes it to filter, the watch worker while it matches one frame
// or polls, the GUI thread while it changes the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "app/MenuItemType.h"
#include "app/buslink/FrameInterest.h"
#include "app/monitor/WatchArrivals.h"
#include "app/monitor/WatchLog.h"
#include "app/monitor/WatchRow.h"

namespace tessaline {

// MenuItemType::watchMode: how a watched item gets its values.
inline constexpr std::uint8_t kWatchInsert = 0;  // listened to while in the list
inline constexpr std::uint8_t kWatchListen = 1;  // values that arrive anyway
inline constexpr std::uint8_t kWatchPoll = 2;    // asked for again and again

class WatchList final : public FrameInterest {
public:
    static constexpr std::size_t kCapacity = 8;
    // Samples of row 1 that wait for the chart; later ones are dropped until it takes them.
    static constexpr std::size_t kSampleCapacity = 1000;

    struct Guarded {
        std::vector<WatchRow> rows;  // row r of the view is rows[r - 1]
        std::vector<double> samples;
        WatchLog log;
        WatchArrivals arrivals;
    };

    // Runs f(Guarded&) with the list locked; f must not take another shared lock,
    // send frames or wait for the GUI thread.
    template <typename F>
    auto Locked(F&& f) {
        std::lock_guard lock(lock_);
        return f(g_);
    }
    template <typename F>
    auto Locked(F&& f) const {
        std::lock_guard lock(lock_);
        return f(static_cast<const Guarded&>(g_));
    }

    // Appends a row for item; false when the list is full.
    bool Add(MenuItemType* item) {
        return Locked([&](Guarded& g) {
            if (g.rows.size() == kCapacity) return false;
            g.rows.emplace_back(item);
            return true;
        });
    }

    std::size_t Size() const {
        return Locked([](const Guarded& g) { return g.rows.size(); });
    }

    // Empties the list, dropping the samples of row 1 with it; returns the rows it
    // held, in order.
    std::vector<WatchRow> TakeAll() {
        return Locked([](Guarded& g) {
            g.samples.clear();
            return std::exchange(g.rows, {});
        });
    }

    bool Wants(const CanFrame& frame) const override {
        std::lock_guard lock(lock_);
        for (const WatchRow& row : g_.rows) {
            if (FrameConcernsItem(frame, *row.item)) return true;
        }
        return false;
    }

private:
    mutable std::mutex lock_;
    Guarded g_;
};

}  // namespace tessaline
