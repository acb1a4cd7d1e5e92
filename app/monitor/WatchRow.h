// One row of the watch view: the watched record and what the watch worker has
// gathered for it since the window last drew it and since the log last wrote a line.
// The texts move with their row when rows are deleted or moved.
#pragma once

#include <string>

#include "app/MenuItemType.h"

namespace tessaline {

// A pending log field that holds no value: two empty fields of the line.
inline constexpr const char* kNoLogValue = ";;";

struct WatchRow {
    explicit WatchRow(MenuItemType* watched) : item(watched) {}

    MenuItemType* item;
    // This row asked the device to send (added in insert mode) and takes it back when
    // it goes, whatever mode a later row of the same record gave the record.
    bool listening = false;
    std::string valueText;  // newest value text the window has not shown; empty when none
    std::string timeText;   // its arrival time, "hh:mm:ss.zzz"
    std::string logField = kNoLogValue;  // "time;value;" of the newest value not yet logged
};

}  // namespace tessaline
