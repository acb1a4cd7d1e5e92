/*
 * Runs the bus scan, the menu download and the register reading as phases that Tick advances by
 * one step on each timer tick. StartScan sends a name request to every address, and ScanTick
 * collects the answers until the countdown runs out; FinishScan then loads a lone device itself or
 * waits in Choosing for Load. A load fetches each device's menu list and then its error list, one
 * CANprocess at a time, and FinishDownload parses each block into the shared item and error lists.
 * PlaceLoad passes blocks that were downloaded elsewhere through the same FinishDownload.
 * StartReadAll asks each item for its value in turn.
 */
#include "app/menus/MenuCapture.h"

#include <algorithm>

#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"
#include "app/menus/AnswerMatches.h"
#include "app/menus/MenuParser.h"

namespace tessaline {

namespace {

// An empty block and a wrong check word both leave nothing parsed, so both count as CheckFailed;
// the last return covers a value outside the enumerators.
BlockOutcome OutcomeOf(MenuParseResult parsed) {
    switch (parsed) {
        case MenuParseResult::Parsed:
            return BlockOutcome::Loaded;
        case MenuParseResult::CrcError:
        case MenuParseResult::NoData:
            return BlockOutcome::CheckFailed;
        case MenuParseResult::InvalidStructure:
            return BlockOutcome::InvalidStructure;
    }
    return BlockOutcome::CheckFailed;
}

}  // namespace
MenuCapture::~MenuCapture() = default;

void MenuCapture::StartScan() {
    ReceiveDispatch& dispatch = s_.transfers.dispatch;
    // The receive mode is set and the queue emptied before any probe goes out, so ScanTick finds
    // only frames that arrive from here on.
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, reg::Name);
    dispatch.ClearRxQueue();
    for (std::uint8_t node = 0; node <= kLastProbedNode; ++node) {
        if (s_.transfers.link.SendFrame(kWorkbenchPriority, node, kPcNode, reg::Name, fl::Rtr) != UCAN_OK) {
            dispatch.SetReceiveMode(ReceiveMode::Idle);
            FinishScan();
            return;
        }
    }
    status_ = "Scanning";
    countdown_ = kCountdownTicks;
    // The table is emptied only after all 63 probes were sent; status, countdown and phase are set
    // here too, so a failed send leaves them for FinishScan.
    s_.devices.clear();
    phase_ = Phase::Scanning;
}

void MenuCapture::Tick() {
    switch (phase_) {
        case Phase::Scanning:
            ScanTick();
            break;
        case Phase::Loading:
            LoadTick();
            break;
        case Phase::Reading:
            ReadTick();
            break;
        case Phase::Hidden:
        case Phase::Choosing:
            break;
    }
}

void MenuCapture::ScanTick() {
    ReceiveDispatch& dispatch = s_.transfers.dispatch;
    dispatch.canAllMsg.TryTake();
    dispatch.rxQueue.TakeAll([&](const CanFrame& f) {
        if (!IsNameAnswer(f)) return;
        const std::uint8_t id = FrameSource(f);
        // An ID already in the table is ignored, and only a new device restarts the countdown.
        const bool known = std::any_of(s_.devices.begin(), s_.devices.end(),
                                       [id](const DeviceEntry& e) { return e.id == id; });
        if (known) return;
        s_.devices.push_back({id, PaddedDeviceName(f.Data, f.Dlc), 0});
        countdown_ = kCountdownTicks;
    });
    // The tick that finds a device sets the countdown to 10 and then lowers it to 9, so the scan
    // ends on the ninth tick after the last new device, about 0.9 s at 100 ms.
    if (--countdown_ <= 0) {
        dispatch.SetReceiveMode(ReceiveMode::Idle);
        FinishScan();
    }
}

void MenuCapture::FinishScan() {
    // The answers are taken in queue order; the sort gives the table the ascending ID order that
    // DeviceTable promises.
    std::sort(s_.devices.begin(), s_.devices.end(),
              [](const DeviceEntry& a, const DeviceEntry& b) { return a.id < b.id; });
    if (s_.devices.empty()) {
        phase_ = Phase::Hidden;
        s_.user.ShowError("No devices online. Check connection and power! Try again");
    } else if (s_.devices.size() == 1) {
        // A single device is loaded at once, with no Choosing step.
        Load({s_.devices.front().id});
    } else {
        currentNode_ = kNoNode;
        status_ = "Select Device(s)";
        phase_ = Phase::Choosing;
    }
}

std::vector<std::string> MenuCapture::DeviceLines() const {
    std::vector<std::string> lines;
    for (const DeviceEntry& e : s_.devices) lines.push_back("ID=" + std::to_string(e.id) + "   " + e.name);
    return lines;
}

void MenuCapture::Load(const std::vector<std::uint8_t>& ids) {
    // A running load or register reading is never interrupted. Scanning is allowed, because
    // FinishScan calls this itself.
    if (ids.empty() || phase_ == Phase::Loading || phase_ == Phase::Reading) return;
    BeginLoad(ids);
    phase_ = Phase::Loading;
    StartDownload();
}

void MenuCapture::BeginLoad(const std::vector<std::uint8_t>& ids) {
    // Clearing items destroys the records they own, so every outside reference must be dropped
    // first; raising itemsVersion_ tells views the old list is gone.
    if (s_.releaseReferences) s_.releaseReferences();
    s_.items.clear();
    s_.errors.clear();
    ++itemsVersion_;
    loadIds_ = ids;
    loadNext_ = 0;
    loadFailures_ = 0;
    blocks_.clear();
    outcomes_.clear();
    // Each outcome starts as TimedOut, and it stays so when its download fails, because
    // FinishDownload returns before setting it on that path.
    for (const std::uint8_t id : ids) outcomes_.push_back({id, BlockOutcome::TimedOut, BlockOutcome::TimedOut});
    stage_ = Stage::Menu;
}

void MenuCapture::PlaceLoad(const std::vector<DownloadedDevice>& devices) {
    // This runs synchronously and replaces every list, so it is refused while a scan, load or
    // reading is running.
    if (phase_ != Phase::Hidden && phase_ != Phase::Choosing) return;
    std::vector<std::uint8_t> ids;
    for (const DownloadedDevice& device : devices) ids.push_back(device.id);
    BeginLoad(ids);
    // FinishDownload reads loadIds_ and outcomes_ at loadNext_, so the loop counts with that
    // member itself.
    for (loadNext_ = 0; loadNext_ < devices.size(); ++loadNext_) {
        const DownloadedDevice& device = devices[loadNext_];
        FinishDownload(Stage::Menu, device.menuResult, device.menuList);
        FinishDownload(Stage::Errors, device.errorResult, device.errorList);
    }
    currentNode_ = kNoNode;
    ++itemsVersion_;
}

void MenuCapture::StartDownload() {
    // Callers guarantee loadNext_ is in range: Load refuses an empty list, and LoadTick checks
    // before calling.
    const std::uint8_t id = loadIds_[loadNext_];
    currentNode_ = id;
    if (stage_ == Stage::Menu) status_ = "Getting menu file(s) for ID:" + std::to_string(id);
    download_ = std::make_unique<CANprocess>(s_.transfers, id,
                                             stage_ == Stage::Menu ? DownloadKind::MenuList : DownloadKind::ErrorList);
}

void MenuCapture::LoadTick() {
    // Finished is polled, so a tick never blocks; WaitFor is reached only after Finished reports
    // true.
    if (!download_->Finished()) return;
    const TransferResult result = download_->WaitFor();
    download_.reset();
    FinishDownload(stage_, result, s_.transfers.buffer);
    // Each device takes two downloads, and loadNext_ moves on only after its error list: for IDs
    // {3,7} the order is menu 3, errors 3, menu 7, errors 7.
    if (stage_ == Stage::Menu) {
        stage_ = Stage::Errors;
    } else {
        stage_ = Stage::Menu;
        ++loadNext_;
    }
    if (loadNext_ < loadIds_.size()) {
        StartDownload();
        return;
    }
    currentNode_ = kNoNode;
    ++itemsVersion_;
    phase_ = Phase::Hidden;
}

void MenuCapture::FinishDownload(Stage stage, TransferResult result, const TransferBuffer& block) {
    const std::uint8_t id = loadIds_[loadNext_];
    // Only a completed download keeps its block, under the device ID; the same ID given twice
    // keeps only the last block.
    if (result == TransferResult::Done) {
        (stage == Stage::Menu ? blocks_[id].menuList : blocks_[id].errorList) = block;
    }
    // Outcomes are indexed by position in the load, not by ID.
    DeviceLoadOutcome& outcome = outcomes_[loadNext_];
    if (stage == Stage::Menu) {
        // A device whose menu list timed out still has its error list requested in the next stage.
        if (result != TransferResult::Done) {
            ++loadFailures_;
            s_.user.AddEvent(kEventError, id, kNoMenuListText);
            return;
        }
        // Records are appended even when parsing stops at a damaged record; the user sees
        // ParseResultText's text for any other result.
        const MenuParseResult r = ParseMenuFile(block, id, s_.devices, s_.items);
        outcome.menu = OutcomeOf(r);
        if (r != MenuParseResult::Parsed) s_.user.ShowError(ParseResultText(r));
        return;
    }
    if (result != TransferResult::Done) {
        ++loadFailures_;
        s_.user.AddEvent(kEventError, id, kNoErrorListText);
        return;
    }
    const MenuParseResult r = ParseErrorList(block, id, s_.errors);
    outcome.errors = OutcomeOf(r);
    // A device reports its errors once its list is known.
    if (r == MenuParseResult::Parsed) {
        s_.transfers.link.SendFrame(kWorkbenchPriority, id, kPcNode, reg::Errors, fl::Rtr | fl::R);
    }
}

bool MenuCapture::StartReadAll() {
    // Reading starts only at rest, and ClearRxQueue drops frames that answered earlier requests.
    if (s_.items.empty() || phase_ != Phase::Hidden) return false;
    readItem_ = s_.items.front().get();
    s_.transfers.dispatch.ClearRxQueue();
    readIndex_ = 0;
    countdown_ = kCountdownTicks;
    readTimedOut_ = false;
    phase_ = Phase::Reading;
    return true;
}

void MenuCapture::ReadTick() {
    ReceiveDispatch& dispatch = s_.transfers.dispatch;
    const std::size_t count = s_.items.size();
    dispatch.canMsg.TryTake();
    dispatch.rxQueue.TakeAll([&](const CanFrame& f) {
        if (readIndex_ < count && AnswerMatches(readItem_, f, kPcNode)) {
            // Only the first answer moves on: a repeated one (a device answering twice,
            // two devices at one address) must not skip the next register.
            readItem_ = nullptr;
            ++readIndex_;
            countdown_ = kCountdownTicks;
            status_ = "Records received:" + std::to_string(readIndex_);
        }
    });
    // Group headers have no value, and items someone listens to arrive anyway.
    while (readIndex_ < count &&
           (s_.items[readIndex_]->regId > 127 || s_.items[readIndex_]->requestCount.load() > 0)) {
        // All skippable items in a row are passed within a single tick.
        ++readIndex_;
    }
    // Reaching the end is success: readTimedOut_ stays false.
    if (readIndex_ >= count) {
        readItem_ = nullptr;
        phase_ = Phase::Hidden;
        return;
    }
    MenuItemType& item = *s_.items[readIndex_];
    readItem_ = &item;
    dispatch.SetReceiveMode(ReceiveMode::OneItem, &item);
    // The request is sent again on every tick until the answer arrives. From StartReadAll, an item
    // that never answers is asked for on ten ticks before the countdown reaches 0.
    s_.transfers.link.SendFrame(kWorkbenchPriority, item.deviceId, kPcNode, item.regId, fl::Rtr);
    // A time-out ends the reading for every remaining item.
    if (--countdown_ <= 0) {
        readItem_ = nullptr;
        readTimedOut_ = true;
        phase_ = Phase::Hidden;
        s_.user.ShowError("Timeout on reading registers");
    }
}

}  // namespace tessaline
