/*
 * Scans the bus by sending a name request to each node up to kLastProbedNode, then entering name
 * answers into the device table as Poll drains the receive queue. The first new device is asked
 * again; its second answer sets confirmed_, which shortens the closing wait from kSilence to
 * kQuietPeriod, counted from lastNews_. Wanted is the filter handed to the dispatch: it queues
 * name answers plus whatever an optional beside interest wants, and Poll hands those other frames
 * to its callback. Finish sorts the table and leaves the receive path on when a beside interest is
 * set.
 */
#include "app/menus/AnswerDrivenScan.h"

#include <algorithm>

#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"

namespace tessaline {

AnswerDrivenScan::AnswerDrivenScan(UserPort& user, BusLink& link, ReceiveDispatch& dispatch, Clock& clock,
                                   DeviceTable& devices)
    : user_(user), link_(link), dispatch_(dispatch), clock_(clock), devices_(devices) {}

bool AnswerDrivenScan::Wanted::Wants(const CanFrame& frame) const {
    if (IsNameAnswer(frame)) return true;
    // Start stores beside on the caller's thread while Wants runs on the driver's; this acquire
    // pairs with Start's release store.
    const FrameInterest* other = beside.load(std::memory_order_acquire);
    return other != nullptr && other->Wants(frame);
}

bool AnswerDrivenScan::Start(const FrameInterest* beside) {
    if (running_) return false;
    wanted_.beside.store(beside, std::memory_order_release);
    dispatch_.SetReceiveMode(ReceiveMode::Answers, nullptr, &wanted_);
    dispatch_.ClearRxQueue();
    dispatch_.answerMsg.TryTake();
    for (std::uint8_t node = 0; node <= kLastProbedNode; ++node) {
        // On a failed send the table is left untouched, because it is cleared and running_ set
        // only after every probe has gone out.
        if (link_.SendFrame(kWorkbenchPriority, node, kPcNode, reg::Name, fl::Rtr) != UCAN_OK) {
            dispatch_.SetReceiveMode(ReceiveMode::Idle);
            return false;
        }
    }
    devices_.clear();
    confirming_.reset();
    confirmed_ = false;
    lastNews_ = clock_.Now();
    running_ = true;
    return true;
}

// With a confirmation at t=300 ms the scan ends at 400 ms; without one, 1000 ms after the probes
// or after the latest new device.
Clock::TimePoint AnswerDrivenScan::Deadline() const { return lastNews_ + (confirmed_ ? kQuietPeriod : kSilence); }

void AnswerDrivenScan::Take(const CanFrame& frame, Clock::TimePoint now) {
    if (!IsNameAnswer(frame)) return;
    const std::uint8_t id = FrameSource(frame);
    // A device that answers twice is entered once.
    const bool known =
        std::any_of(devices_.begin(), devices_.end(), [id](const DeviceEntry& entry) { return entry.id == id; });
    if (!known) {
        devices_.push_back({id, PaddedDeviceName(frame.Data, frame.Dlc), 0});
        lastNews_ = now;
        if (!confirming_) {
            // Behind every probe on the way out: its answer comes after all of theirs.
            confirming_ = id;
            link_.SendFrame(kWorkbenchPriority, id, kPcNode, reg::Name, fl::Rtr);
        }
    } else if (id == confirming_ && !confirmed_) {
        confirmed_ = true;
        lastNews_ = now;
    }
}

void AnswerDrivenScan::Poll(const std::function<void(const CanFrame&)>& other) {
    if (!running_) return;
    const auto now = clock_.Now();
    dispatch_.answerMsg.TryTake();
    dispatch_.rxQueue.TakeAll([&](const CanFrame& frame) {
        if (IsNameAnswer(frame)) Take(frame, now);
        else if (other) other(frame);
    });
    // The deadline is checked after the frames are taken, so news in this batch pushes it back.
    if (now >= Deadline()) Finish();
}

void AnswerDrivenScan::Finish() {
    running_ = false;
    // With a beside interest the mode stays on, for its owner to hand over.
    if (wanted_.beside.load(std::memory_order_acquire) == nullptr) dispatch_.SetReceiveMode(ReceiveMode::Idle);
    std::sort(devices_.begin(), devices_.end(),
              [](const DeviceEntry& a, const DeviceEntry& b) { return a.id < b.id; });
    if (devices_.empty()) user_.ShowError("No devices online. Check connection and power! Try again");
}

}  // namespace tessaline
