/*
 * Sorts every frame read from the driver by the current receive mode. SetReceiveMode and
 * DetachFilter change what the drain looks for, and DrainReceived, on the drain's thread, reads
 * all pending frames. It counts and echoes each one, puts error reports in errorQueue, puts the
 * frames the mode wants in rxQueue, and then sets one event chosen by the mode. selectorLock_
 * keeps ReceiveFilter apart from the stores of the filter references, so a record that has been
 * detached is never followed.
 */
#include "app/buslink/ReceiveDispatch.h"

#include "app/buslink/FrameId.h"

namespace tessaline {

void ReceiveDispatch::SetReceiveMode(ReceiveMode mode, const MenuItemType* item, const FrameInterest* list,
                                     int reg) {
    std::lock_guard lock(selectorLock_);
    // Each mode overwrites only the parameters it uses. Idle keeps the old ones, and OneItem
    // clears the list so that ReceiveFilter tests the item alone.
    switch (mode) {
        case ReceiveMode::OneRegister:
            targetReg_.store(reg, std::memory_order_release);
            break;
        case ReceiveMode::Browsing:
        case ReceiveMode::Answers:
            filterItem_.store(item, std::memory_order_release);
            filterList_.store(list, std::memory_order_release);
            break;
        case ReceiveMode::OneItem:
            filterItem_.store(item, std::memory_order_release);
            filterList_.store(nullptr, std::memory_order_release);
            break;
        case ReceiveMode::Idle:
            break;
    }
    mode_.store(mode, std::memory_order_release);
}

void ReceiveDispatch::DetachFilter() {
    std::lock_guard lock(selectorLock_);
    filterItem_.store(nullptr, std::memory_order_release);
    filterList_.store(nullptr, std::memory_order_release);
}

bool ReceiveDispatch::ReceiveFilter(const CanFrame& frame) const {
    std::lock_guard lock(selectorLock_);
    // The item is tested first; a frame that concerns it is taken without consulting the list.
    if (const MenuItemType* item = FilterItem(); item != nullptr && FrameConcernsItem(frame, *item)) return true;
    const FrameInterest* list = FilterList();
    return list != nullptr && list->Wants(frame);
}

void ReceiveDispatch::DrainReceived(UcanReadCanMsgFn read, UcanHandle handle, CanFrame& rxFrame) {
    bool queued = false;
    // Stops at the first read that does not return UCAN_OK.
    while (read(handle, &rxFrame) == UCAN_OK) {
        rxCount_.fetch_add(1, std::memory_order_relaxed);
        totalReceived_.fetch_add(1, std::memory_order_relaxed);
        user_.EchoFrame(rxFrame, FrameDirection::Received);
        // Error reports go to errorQueue in every mode, Idle included. They do not set queued, so
        // they wake none of the events below.
        if (FrameIsErrorReport(rxFrame)) {
            errorQueue.Push(rxFrame);
            continue;
        }
        // The mode is read again for each frame, so a change made during the drain applies from
        // the next frame on.
        switch (Mode()) {
            case ReceiveMode::OneRegister:
                if (FrameReg(rxFrame) == TargetReg()) {
                    rxQueue.Push(rxFrame);
                    queued = true;
                }
                break;
            case ReceiveMode::Browsing:
            case ReceiveMode::OneItem:
            case ReceiveMode::Answers:
                if (ReceiveFilter(rxFrame)) {
                    rxQueue.Push(rxFrame);
                    queued = true;
                }
                break;
            case ReceiveMode::Idle:
                break;
        }
    }
    // One event per drain, not per frame, chosen by the mode at the end of the drain. Frames
    // queued in Browsing and then followed by a switch to Answers wake answerMsg. A switch to Idle
    // falls to the default and wakes canMsg.
    if (queued) {
        switch (Mode()) {
            case ReceiveMode::OneRegister:
                canAllMsg.Set();
                break;
            case ReceiveMode::Answers:
                answerMsg.Set();
                break;
            default:
                canMsg.Set();
                break;
        }
    }
}

}  // namespace tessaline
