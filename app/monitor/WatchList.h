// The registers under watch: at most eight references into the ItemList, one row of
// the watch view each, with what moves with the rows (their new texts and pending
// log fields), the chart's sample buffer, the watch log and the watch fields of the
// records in it. One lock guards it all: the receive drain takes it to filter, the
// watch worker while it matches one frame or polls, the GUI thread while it changes
// the rows. Nothing waits for a port, a disk or the GUI while holding it; the
// receive dispatch's selector lock and the watch worker's records lock are taken
// before it, the log writer's lock after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "annotated_mutex.h"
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
        std::uint64_t samplesDropped = 0;  // samples of row 1 that found the buffer full
        WatchLog log;
        WatchArrivals arrivals;

        // The watch fields of a record in the list.
        static WatchFields& Watch(MenuItemType& item) { return item.watch_; }
    };

    // Runs f(Guarded&) with the list locked; f must not take another shared lock
    // (the log writer's apart), send frames or wait for the GUI thread.
    template <typename F>
    auto Locked(F&& f) EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        return f(g_);
    }
    template <typename F>
    auto Locked(F&& f) const EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        return f(static_cast<const Guarded&>(g_));
    }

    // Appends a row for item, which now gets its values in mode (kWatchInsert,
    // kWatchListen or kWatchPoll), none yet; false when the list is full. The
    // caller asks the device to send when the mode wants it.
    bool Add(MenuItemType* item, std::uint8_t mode) {
        return Locked([&](Guarded& g) {
            if (g.rows.size() == kCapacity) return false;
            Guarded::Watch(*item) = {mode, 0.0};
            g.rows.emplace_back(item).listening = mode == kWatchInsert;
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

    bool Wants(const CanFrame& frame) const override EXCLUDES(lock_) {
        ucan::MutexLock lock(lock_);
        for (const WatchRow& row : g_.rows) {
            if (FrameConcernsItem(frame, *row.item)) return true;
        }
        return false;
    }

private:
    mutable ucan::Mutex lock_;
    Guarded g_ GUARDED_BY(lock_);
};

}  // namespace tessaline
