// Every value of the watched rows as it arrived, for a tool that prints them all
// rather than the newest one at each update of the view. Kept only while wanted,
// and at most kCapacity at a time: a value beyond that is counted as dropped.
//
// Not thread-safe: the watch list's lock guards it together with the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaline {

struct WatchArrival {
    std::size_t row = 0;  // index of the row when the value arrived, 0 for row 1
    std::string time;     // arrival, "hh:mm:ss.zzz"
    std::string value;    // value text as the watch view shows it
};

class WatchArrivals {
public:
    static constexpr std::size_t kCapacity = 4096;

    void Want(bool wanted) {
        wanted_ = wanted;
        if (!wanted) list_.clear();
    }
    void Add(std::size_t row, std::string_view time, std::string_view value) {
        if (!wanted_) return;
        if (list_.size() >= kCapacity) {
            ++dropped_;
            return;
        }
        list_.push_back({row, std::string(time), std::string(value)});
    }
    std::vector<WatchArrival> TakeAll() { return std::exchange(list_, {}); }
    std::uint64_t Dropped() const { return dropped_; }

private:
    bool wanted_ = false;
    std::vector<WatchArrival> list_;
    std::uint64_t dropped_ = 0;
};

}  // namespace tessaline
