/*
 * Push counts every value and, at capacity, drops the oldest entry and sets dropped_; Take passes
 * that flag to the next entry taken and clears it.
 */
#include "RegisterLog.h"

#include <utility>

namespace farrowmede {

void RegisterLog::Push(LogEntry entry) {
    ++offered_;
    if (entries_.size() >= capacity_) {
        entries_.pop_front();
        dropped_ = true;
    }
    entries_.push_back(std::move(entry));
}

std::optional<TakenEntry> RegisterLog::Take() {
    if (entries_.empty()) return std::nullopt;
    TakenEntry taken{std::move(entries_.front()), std::exchange(dropped_, false)};
    entries_.pop_front();
    return taken;
}

}  // namespace farrowmede
