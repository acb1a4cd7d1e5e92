/*
 * Downloads the menu list and then the error list of several devices without a thread. Start and
 * Add create one Transfer per device and send its first request, and Take hands each received
 * frame to the transfer of its source device. Advance ends blocks whose deadlines have passed, and
 * once the load is closed and every transfer is done, Finish moves the blocks into downloaded_.
 * awaited_ tells the dispatch, in mode 5, which device and register to queue. Request sets that
 * entry and the last EndBlock clears it.
 */
#include "app/menus/AnswerDrivenLoad.h"

#include <algorithm>

#include "app/buslink/FrameId.h"

namespace tessaline {

namespace {

// Menu list on register 1, otherwise error list on register 4.
DownloadKind KindOf(bool menu) { return menu ? DownloadKind::MenuList : DownloadKind::ErrorList; }

}  // namespace

AnswerDrivenLoad::AnswerDrivenLoad(BusLink& link, ReceiveDispatch& dispatch, Clock& clock)
    : link_(link), dispatch_(dispatch), clock_(clock) {}

// A load still running is aborted, so awaited_ is emptied and the receive path goes idle.
AnswerDrivenLoad::~AnswerDrivenLoad() { Abort(); }

bool AnswerDrivenLoad::Start(const std::vector<std::uint8_t>& ids, bool takePath) {
    // Clearing downloaded_ here drops any devices of an earlier load that were not yet taken.
    if (running_) return false;
    transfers_.clear();
    downloaded_.clear();
    running_ = true;
    closed_ = false;
    if (takePath) TakeReceivePath();
    // Duplicate IDs are left to Add, which ignores them.
    for (const std::uint8_t id : ids) Add(id);
    return true;
}

void AnswerDrivenLoad::TakeReceivePath() {
    if (!running_) return;
    // No item, so ReceiveFilter tests only awaited_. TryTake drops a wake-up left from earlier
    // answers.
    dispatch_.SetReceiveMode(ReceiveMode::Answers, nullptr, &awaited_);
    dispatch_.answerMsg.TryTake();
}

AnswerDrivenLoad::Transfer* AnswerDrivenLoad::Find(std::uint8_t device) {
    const auto found = std::find_if(transfers_.begin(), transfers_.end(),
                                    [device](const Transfer& t) { return t.device.id == device; });
    // Add allows one transfer per device, so the first match is the only one.
    return found == transfers_.end() ? nullptr : &*found;
}

void AnswerDrivenLoad::Add(std::uint8_t id) {
    // Also ignored before Start and after Close.
    if (!running_ || closed_ || Find(id) != nullptr) return;
    // emplace_back may move the existing transfers, so a pointer from Find must not be kept across
    // Add.
    Transfer& transfer = transfers_.emplace_back();
    transfer.device.id = id;
    Request(transfer);
}

void AnswerDrivenLoad::Close() { closed_ = true; }

void AnswerDrivenLoad::Request(Transfer& transfer) {
    const DownloadSetup setup = SetupOf(KindOf(transfer.stage == Stage::Menu));
    // The drain must know what to queue before the first chunk can come.
    awaited_.Set(transfer.device.id, setup.reg);
    // Both deadlines count from the request of this block.
    const auto now = clock_.Now();
    transfer.idleDeadline = now + setup.idle;
    transfer.totalDeadline = now + setup.total;
    link_.SendFrame(kWorkbenchPriority, transfer.device.id, kPcNode, setup.reg, fl::Rtr | fl::R);
}

void AnswerDrivenLoad::Take(const CanFrame& frame) {
    if (!running_) return;
    Transfer* transfer = Find(FrameSource(frame));
    // Frames from an unknown device, or from a device already done, are dropped.
    if (transfer == nullptr || transfer->stage == Stage::Done) return;
    const bool menu = transfer->stage == Stage::Menu;
    const std::uint8_t reg = SetupOf(KindOf(menu)).reg;
    // Only the register of the current stage counts, so a late menu chunk after the switch to
    // Errors is dropped.
    if (!FrameMatches(frame, kPcNode, transfer->device.id, reg)) return;
    // An empty frame ends the block, unless it carries R: the device asks for more
    // time, and gets it like a chunk would.
    if (frame.Dlc == 0 && (FrameFlags(frame) & fl::R) == 0) {
        EndBlock(*transfer, TransferResult::Done);
        return;
    }
    // Every chunk, including an empty one carrying R, moves the idle deadline; the total deadline
    // stays.
    transfer->idleDeadline = clock_.Now() + SetupOf(KindOf(menu)).idle;
    TransferBuffer& block = menu ? transfer->device.menuList : transfer->device.errorList;
    const std::size_t count = std::min<std::size_t>(frame.Dlc, sizeof frame.Data);
    block.insert(block.end(), frame.Data, frame.Data + count);
    link_.SendFrame(kWorkbenchPriority, transfer->device.id, kPcNode, reg, fl::Rtr);
}

void AnswerDrivenLoad::EndBlock(Transfer& transfer, TransferResult result) {
    // A menu block that timed out still leads on to the error list. Request replaces the device's
    // awaited register with 4.
    if (transfer.stage == Stage::Menu) {
        transfer.device.menuResult = result;
        transfer.stage = Stage::Errors;
        Request(transfer);
        return;
    }
    transfer.device.errorResult = result;
    transfer.stage = Stage::Done;
    // Cleared, so the drain stops queuing frames from this device.
    awaited_.Clear(transfer.device.id);
}

void AnswerDrivenLoad::Advance() {
    if (!running_) return;
    const auto now = clock_.Now();
    for (Transfer& transfer : transfers_) {
        if (transfer.stage == Stage::Done) continue;
        // A menu block that times out here gets fresh deadlines from Request, so it cannot time
        // out twice in one pass.
        if (now >= transfer.idleDeadline || now >= transfer.totalDeadline) EndBlock(transfer, TransferResult::TimedOut);
    }
    // all_of is true for no transfers, so a load closed with no devices ends on its next Advance.
    const bool allDone =
        std::all_of(transfers_.begin(), transfers_.end(), [](const Transfer& t) { return t.stage == Stage::Done; });
    if (closed_ && allDone) Finish();
}

void AnswerDrivenLoad::Poll() {
    if (!running_) return;
    // Taken before the queue is emptied. Frames arriving after TakeAll set the event again, and
    // the owner is woken for them later.
    dispatch_.answerMsg.TryTake();
    dispatch_.rxQueue.TakeAll([this](const CanFrame& frame) { Take(frame); });
    Advance();
}

std::optional<Clock::TimePoint> AnswerDrivenLoad::NextDeadline() const {
    std::optional<Clock::TimePoint> next;
    for (const Transfer& transfer : transfers_) {
        if (transfer.stage == Stage::Done) continue;
        // The earlier of the two deadlines of each unfinished transfer; the smallest over all of
        // them is returned.
        const auto deadline = std::min(transfer.idleDeadline, transfer.totalDeadline);
        if (!next || deadline < *next) next = deadline;
    }
    // A load still running whose transfers are all done also yields nothing.
    return running_ ? next : std::nullopt;
}

void AnswerDrivenLoad::Finish() {
    running_ = false;
    awaited_.ClearAll();
    dispatch_.SetReceiveMode(ReceiveMode::Idle);
    downloaded_.clear();
    // Moved in the order the devices were added, then sorted by ID.
    for (Transfer& transfer : transfers_) downloaded_.push_back(std::move(transfer.device));
    transfers_.clear();
    std::sort(downloaded_.begin(), downloaded_.end(),
              [](const DownloadedDevice& a, const DownloadedDevice& b) { return a.id < b.id; });
}

void AnswerDrivenLoad::Abort() {
    if (!running_) return;
    Finish();
    // Finish collected the blocks; Abort discards them.
    downloaded_.clear();
}

// Leaves downloaded_ empty, so a second call returns nothing.
std::vector<DownloadedDevice> AnswerDrivenLoad::TakeDownloaded() { return std::exchange(downloaded_, {}); }

}  // namespace tessaline
