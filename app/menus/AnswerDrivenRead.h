// Reading registers once as fast as the devices answer, for the tools; the
// window's "Save to CSV" keeps its own reading, paced by its timer. One read is
// outstanding per device, the devices are read side by side, and each device's
// next read goes out as soon as the answer to its last one has arrived.
//
// A read left unanswered is asked again every 100 ms, 10 times in all; then that
// device's reading ends on a time-out, reported as "Timeout on reading registers"
// from that device, and its registers not yet read keep the values they had. An
// answer counts only for the register asked, from the device asked, sent to the
// workbench: values of other registers streaming in, and a device's second answer
// to a read already answered, are never taken for the read outstanding.
//
// Poll() takes what has arrived and sends what is due; nothing here waits. Its
// owner calls it when the dispatch's answerMsg is set or NextDeadline has come.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/Clock.h"
#include "app/MenuItemType.h"
#include "app/UserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/FrameInterest.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/menus/AskedRegisters.h"

namespace tessaline {

// What a reading of every register asks for: not the group headers, which have no
// value, nor the items listened to, whose values arrive anyway.
std::vector<MenuItemType*> ItemsToReadOnce(const ItemList& items);

class AnswerDrivenRead {
public:
    static constexpr std::chrono::milliseconds kRetryInterval{100};
    static constexpr int kRequestsPerRead = 10;

    AnswerDrivenRead(UserPort& user, BusLink& link, ReceiveDispatch& dispatch, Clock& clock);
    ~AnswerDrivenRead();
    AnswerDrivenRead(const AnswerDrivenRead&) = delete;
    AnswerDrivenRead& operator=(const AnswerDrivenRead&) = delete;

    // Starts reading items, each once, in their order within each device, and takes
    // the receive path over (mode 5). Items without a register to ask (group
    // headers) are left out. False, with nothing sent, when no item is left or a
    // reading runs.
    bool Start(const std::vector<MenuItemType*>& items);
    void Poll();
    // Ends a reading at once; afterwards nothing here refers to its items, and the
    // receive path is idle.
    void Abort();

    bool Running() const { return running_; }
    // When Poll has a read to ask again; none while nothing runs.
    std::optional<Clock::TimePoint> NextDeadline() const;
    // Progress of the last reading: registers answered of those asked for.
    std::size_t Answered() const { return answered_; }
    std::size_t Count() const { return count_; }
    // Devices whose reading ended on its time-out, in the last reading.
    const std::vector<std::uint8_t>& TimedOut() const { return timedOut_; }

private:
    struct DeviceRead {
        std::uint8_t device = 0;
        std::vector<MenuItemType*> items;
        std::size_t next = 0;  // the item asked for; items.size() once done
        int requests = 0;      // requests sent for it so far
        Clock::TimePoint deadline{};

        bool Done() const { return next >= items.size(); }
    };

    DeviceRead* Find(std::uint8_t device);
    void Ask(DeviceRead& read, Clock::TimePoint now);
    void Finish();

    UserPort& user_;
    BusLink& link_;
    ReceiveDispatch& dispatch_;
    Clock& clock_;
    // The register asked of each device: only its answers are queued.
    AskedRegisters asked_{true};
    std::vector<DeviceRead> reads_;
    bool running_ = false;
    std::size_t answered_ = 0;
    std::size_t count_ = 0;
    std::vector<std::uint8_t> timedOut_;
};

}  // namespace tessaline
