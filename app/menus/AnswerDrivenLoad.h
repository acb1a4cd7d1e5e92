// Downloading the menu lists and error lists of several devices for the tools, as
// fast as the devices answer; the window's load keeps its transfer worker, one
// block after the other. Here the devices download side by side: each device moves
// one block at a time, its menu list and then its error list, stop-and-wait within
// the block, while the others use the line meanwhile. Every transfer keeps the
// rules of a download on its worker: the same request and acknowledgements, the
// same frames that move it on or end it, and its idle and total time-outs.
//
// Devices may be added while it runs (a scan still finding them). Take() and
// Advance() do the work and never wait; their owner calls them when the dispatch's
// answerMsg is set or NextDeadline has come. What was downloaded stays here, device
// by device, until the owner puts it in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/Clock.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/FrameInterest.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/buslink/TransferBuffer.h"
#include "app/buslink/TransferWorker.h"
#include "app/buslink/uCANprocess.h"
#include "app/menus/AskedRegisters.h"

namespace tessaline {

// The two blocks of one device as their downloads ended.
struct DownloadedDevice {
    std::uint8_t id = 0;
    TransferResult menuResult = TransferResult::TimedOut;
    TransferBuffer menuList;
    TransferResult errorResult = TransferResult::TimedOut;
    TransferBuffer errorList;
};

class AnswerDrivenLoad {
public:
    AnswerDrivenLoad(BusLink& link, ReceiveDispatch& dispatch, Clock& clock);
    ~AnswerDrivenLoad();
    AnswerDrivenLoad(const AnswerDrivenLoad&) = delete;
    AnswerDrivenLoad& operator=(const AnswerDrivenLoad&) = delete;

    // Starts a load of ids (there may be none yet when more are to come). With
    // takePath the receive path is taken over (mode 5) at once; without it, the
    // owner routes the frames of Interest() here until it calls TakeReceivePath.
    // False while a load runs.
    bool Start(const std::vector<std::uint8_t>& ids, bool takePath = true);
    // Adds a device whose downloads start at once; nothing for one already added.
    void Add(std::uint8_t id);
    // No device will be added any more: the load ends once every device is done.
    void Close();
    void TakeReceivePath();
    // The frames the running transfers wait for.
    const FrameInterest& Interest() const { return awaited_; }

    // Moves the transfers on with a received frame; frames of no transfer are ignored.
    void Take(const CanFrame& frame);
    // Ends the transfers whose time is up and, once all are done and no device is
    // to come, the load (the receive path goes idle).
    void Advance();
    // Take for every frame queued, then Advance.
    void Poll();
    // Ends a load at once; nothing is downloaded any more and the receive path is idle.
    void Abort();

    bool Running() const { return running_; }
    // When Advance has a time-out to look at; none while nothing runs.
    std::optional<Clock::TimePoint> NextDeadline() const;
    // The devices of the last load that ended, in ascending ID order; taken once.
    std::vector<DownloadedDevice> TakeDownloaded();

private:
    enum class Stage { Menu, Errors, Done };

    struct Transfer {
        DownloadedDevice device;
        Stage stage = Stage::Menu;
        Clock::TimePoint idleDeadline{};
        Clock::TimePoint totalDeadline{};
    };

    Transfer* Find(std::uint8_t device);
    void Request(Transfer& transfer);
    // The block under way ended with result; the next one starts.
    void EndBlock(Transfer& transfer, TransferResult result);
    void Finish();

    BusLink& link_;
    ReceiveDispatch& dispatch_;
    Clock& clock_;
    // From each device, the block register its transfer waits on.
    AskedRegisters awaited_{false};
    std::vector<Transfer> transfers_;
    bool running_ = false;
    bool closed_ = false;
    std::vector<DownloadedDevice> downloaded_;
};

}  // namespace tessaline
