// What the receive drain asks of a set of registers being browsed (the watch
// list): whether a frame concerns one of them. Lets the bus link filter for the
// monitor without depending on it.
#pragma once

#include "app/MenuItemType.h"
#include "app/buslink/FrameId.h"
#include "ucan.h"

namespace tessaline {

// A data frame to or from the item's device with the item's register.
inline bool FrameConcernsItem(const CanFrame& frame, const MenuItemType& item) {
    return frame.Dlc > 0 && FrameMatches(frame, item.deviceId, item.deviceId, item.regId);
}

class FrameInterest {
public:
    // Called on the driver's receive thread; must not wait for the GUI.
    virtual bool Wants(const CanFrame& frame) const = 0;

protected:
    ~FrameInterest() = default;
};

}  // namespace tessaline
