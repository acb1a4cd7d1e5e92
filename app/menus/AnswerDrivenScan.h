// The bus scan for the tools, ended by the answers rather than by the window's
// second of silence. The probes go out as the window's scan sends them; the first
// device to answer is then probed once more. Frames reach the bus in the order
// they were sent, so its second answer shows that every probe has been delivered,
// and the scan ends 100 ms after that answer or after the last new device,
// whichever comes later: a device that takes longer to answer its probe is not
// found. Without an answer it ends after the window's second of silence.
//
// Poll() takes what has arrived; nothing here waits. Its owner calls it when the
// dispatch's answerMsg is set or Deadline has come. Another of the tools'
// procedures may listen on the receive path beside the scan (a load of the devices
// found so far): the frames it wants are queued as well and handed to it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/Clock.h"
#include "app/UserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/menus/DeviceTable.h"

namespace tessaline {

class AnswerDrivenScan {
public:
    static constexpr std::chrono::milliseconds kQuietPeriod{100};
    static constexpr std::chrono::milliseconds kSilence{1000};

    AnswerDrivenScan(UserPort& user, BusLink& link, ReceiveDispatch& dispatch, Clock& clock, DeviceTable& devices);

    // Probes every address and empties the table. When a probe cannot be sent the
    // scan is abandoned at once, the table left as it was: false then. With beside,
    // the frames it wants are queued too, for Poll's other.
    bool Start(const FrameInterest* beside = nullptr);
    // Enters the devices that answered and hands every other frame to other; at
    // the end, sorts the table by ID and, with no device found, says so. The
    // receive path goes idle then, unless a procedure listens beside the scan: its
    // owner hands the path over to that one.
    void Poll(const std::function<void(const CanFrame&)>& other = {});
    bool Running() const { return running_; }
    // When the scan ends unless a new device answers first.
    Clock::TimePoint Deadline() const;

private:
    // Name answers, and whatever the procedure beside the scan wants. Read on the
    // driver's thread, under the dispatch's selector lock.
    class Wanted final : public FrameInterest {
    public:
        bool Wants(const CanFrame& frame) const override;
        std::atomic<const FrameInterest*> beside{nullptr};
    };

    void Take(const CanFrame& frame, Clock::TimePoint now);
    void Finish();

    UserPort& user_;
    BusLink& link_;
    ReceiveDispatch& dispatch_;
    Clock& clock_;
    DeviceTable& devices_;
    Wanted wanted_;
    bool running_ = false;
    Clock::TimePoint lastNews_{};              // the probes, or the last new device or the confirmation
    std::optional<std::uint8_t> confirming_;  // the device probed again
    bool confirmed_ = false;                  // its second answer has come
};

}  // namespace tessaline
