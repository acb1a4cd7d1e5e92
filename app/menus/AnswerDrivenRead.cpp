/*
 * Reads each register once, with one DeviceRead per device so that each device has a single
 * request outstanding. Start groups the items by device, hands the dispatch asked_ as its filter
 * and sends each device's first request. Poll takes the queued answers, moves the device that
 * answered on to its next item, asks overdue reads again and gives a device up after
 * kRequestsPerRead requests. asked_ is shared with the dispatch and is cleared as each device
 * ends. Finish empties the groups and sets the receive path to Idle once every device is done, or
 * on Abort.
 */
#include "app/menus/AnswerDrivenRead.h"

#include <algorithm>

#include "app/buslink/FrameId.h"
#include "app/menus/AnswerMatches.h"

namespace tessaline {

namespace {

// Registers above this are left out, both here and in Start.
constexpr std::uint8_t kLastRegister = 127;

}  // namespace

std::vector<MenuItemType*> ItemsToReadOnce(const ItemList& items) {
    std::vector<MenuItemType*> wanted;
    for (const auto& item : items) {
        // Items whose requestCount is nonzero are skipped, as are registers above kLastRegister.
        if (item->regId <= kLastRegister && item->requestCount.load() == 0) wanted.push_back(item.get());
    }
    return wanted;
}

AnswerDrivenRead::AnswerDrivenRead(UserPort& user, BusLink& link, ReceiveDispatch& dispatch, Clock& clock)
    : user_(user), link_(link), dispatch_(dispatch), clock_(clock) {}

AnswerDrivenRead::~AnswerDrivenRead() { Abort(); }

bool AnswerDrivenRead::Start(const std::vector<MenuItemType*>& items) {
    if (running_) return false;
    reads_.clear();
    timedOut_.clear();
    answered_ = 0;
    count_ = 0;
    for (MenuItemType* item : items) {
        if (item == nullptr || item->regId > kLastRegister) continue;
        DeviceRead* read = Find(item->deviceId);
        // A device's first item opens its group, so reads_ keeps the order in which devices first
        // appear.
        if (read == nullptr) read = &reads_.emplace_back(DeviceRead{item->deviceId, {}, 0, 0, {}});
        read->items.push_back(item);
        ++count_;
    }
    // count_ counts only the items kept, so a list of only null or high-register items returns
    // false before any mode change or frame.
    if (count_ == 0) return false;
    running_ = true;
    // The filter is set before the queue is emptied and answerMsg is reset, so frames queued under
    // an earlier mode are not taken for answers.
    dispatch_.SetReceiveMode(ReceiveMode::Answers, nullptr, &asked_);
    dispatch_.ClearRxQueue();
    dispatch_.answerMsg.TryTake();
    const auto now = clock_.Now();
    for (DeviceRead& read : reads_) Ask(read, now);
    return true;
}

AnswerDrivenRead::DeviceRead* AnswerDrivenRead::Find(std::uint8_t device) {
    const auto found =
        std::find_if(reads_.begin(), reads_.end(), [device](const DeviceRead& read) { return read.device == device; });
    return found == reads_.end() ? nullptr : &*found;
}

void AnswerDrivenRead::Ask(DeviceRead& read, Clock::TimePoint now) {
    const MenuItemType& item = *read.items[read.next];
    // The drain must know what to queue before the answer can come.
    asked_.Set(read.device, item.regId);
    link_.SendFrame(kWorkbenchPriority, item.deviceId, kPcNode, item.regId, fl::Rtr);
    ++read.requests;
    // Every request, first or repeated, restarts the retry timer: a request sent at t=0 is due
    // again at 100 ms.
    read.deadline = now + kRetryInterval;
}

void AnswerDrivenRead::Poll() {
    if (!running_) return;
    const auto now = clock_.Now();
    dispatch_.answerMsg.TryTake();
    dispatch_.rxQueue.TakeAll([&](const CanFrame& frame) {
        DeviceRead* read = Find(FrameSource(frame));
        // Frames are dropped when their device is not being read or is done, or when they do not
        // match the outstanding item. A late answer to an item already answered is compared
        // against the next item and fails.
        if (read == nullptr || read->Done() || !AnswerMatches(read->items[read->next], frame, kPcNode)) return;
        ++answered_;
        ++read->next;
        // Each item gets its own count of requests.
        read->requests = 0;
        if (read->Done()) {
            asked_.Clear(read->device);
        } else {
            Ask(*read, now);
        }
    });
    for (DeviceRead& read : reads_) {
        if (read.Done() || now < read.deadline) continue;
        // A request at t=0 is repeated at 100, 200 … 900 ms; at 1000 ms requests is 10, so the
        // device is given up about a second after its first unanswered request.
        if (read.requests < kRequestsPerRead) {
            Ask(read, now);
            continue;
        }
        asked_.Clear(read.device);
        // Marking the device done stops its asking; its remaining items are never added to
        // answered_.
        read.next = read.items.size();
        timedOut_.push_back(read.device);
        user_.AddEvent(kEventError, read.device, "Timeout on reading registers");
    }
    // Finish clears reads_, so a later Abort or Poll does nothing.
    if (std::all_of(reads_.begin(), reads_.end(), [](const DeviceRead& read) { return read.Done(); })) Finish();
}

std::optional<Clock::TimePoint> AnswerDrivenRead::NextDeadline() const {
    std::optional<Clock::TimePoint> next;
    for (const DeviceRead& read : reads_) {
        if (!read.Done() && (!next || read.deadline < *next)) next = read.deadline;
    }
    // The earliest deadline among unfinished devices.
    return running_ ? next : std::nullopt;
}

void AnswerDrivenRead::Finish() {
    running_ = false;
    reads_.clear();
    asked_.ClearAll();
    dispatch_.SetReceiveMode(ReceiveMode::Idle);
}

void AnswerDrivenRead::Abort() {
    if (running_) Finish();
}

}  // namespace tessaline
