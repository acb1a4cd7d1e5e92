// The state of the "Watch" menu entries, as the window enables them.
#pragma once

#include <cstddef>

namespace tessaline {

struct WatchMenuState {
    bool active = false;      // the three add entries and the tree's popup menu
    bool hasEntries = false;  // "Delete selected" and "Log to file"
};

// The watch view is active while connected and "Show" is checked.
constexpr WatchMenuState UpdateWatchMenu(bool connected, bool showChecked, std::size_t entries) {
    const bool active = connected && showChecked;
    return {active, active && entries > 0};
}

}  // namespace tessaline
