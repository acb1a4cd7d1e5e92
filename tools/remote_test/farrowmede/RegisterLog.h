// The log of one register: the newest values the device sent, oldest taken first.
// A full log drops its oldest entry for a new one and remembers that it did, so the
// next entry taken says entries were lost before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "app/MenuItemType.h"

namespace farrowmede {

struct LogEntry {
    tessaline::TaggedValue value;
    std::int32_t timeStamp = 0;  // milliseconds
};

struct TakenEntry {
    LogEntry entry;
    bool overflow = false;  // entries were dropped before this one
};

class RegisterLog {
public:
    explicit RegisterLog(std::size_t capacity) : capacity_(capacity) {}

    void Push(LogEntry entry);
    // The entry Take would give; nullptr when the log is empty.
    const LogEntry* Oldest() const { return entries_.empty() ? nullptr : &entries_.front(); }
    std::optional<TakenEntry> Take();
    // Values offered since the log started, dropped ones included.
    std::uint64_t Offered() const { return offered_; }

private:
    std::size_t capacity_;
    std::deque<LogEntry> entries_;
    bool dropped_ = false;
    std::uint64_t offered_ = 0;
};

}  // namespace farrowmede
