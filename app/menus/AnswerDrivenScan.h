// The bus scan for the tools, ended by the answers rather than by the window's
// second of silence. The probes go out as the window's scan sends them; the first
// device to answer is then probed once more. Frames reach the bus in the order
// they were sent, so its second answer shows that every probe has been delivered,
// and the scan ends 100 ms after that answer or after the last new device,
// whichever comes later: a device that takes longer to answer its probe is not
// found. Without an answer it ends after the window's second of silence.
//
// Poll() takes what has arrived; nothing here waits. Its owner calls it when
// "CANAllMsg" is set or Deadline has come.
#pragma once

#include <chrono>
#include <cstdint>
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
    // scan is abandoned at once, the table left as it was: false then.
    bool Start();
    // Enters the devices that answered; at the end, sorts the table by ID, leaves
    // the receive path idle and, with no device found, says so.
    void Poll();
    bool Running() const { return running_; }
    // When the scan ends unless a new device answers first.
    Clock::TimePoint Deadline() const;

private:
    void Take(const CanFrame& frame, Clock::TimePoint now);
    void Finish();

    UserPort& user_;
    BusLink& link_;
    ReceiveDispatch& dispatch_;
    Clock& clock_;
    DeviceTable& devices_;
    bool running_ = false;
    Clock::TimePoint lastNews_{};              // the probes, or the last new device or the confirmation
    std::optional<std::uint8_t> confirming_;  // the device probed again
    bool confirmed_ = false;                  // its second answer has come
};

}  // namespace tessaline
