/*
 * Implements the workbench facade that windows and tools drive from one thread. The constructor
 * wires the shared device, item and error lists, the transfer buffer and the bus link into the
 * menu capture, the data-file transfer, the three answer-driven procedures and the watch worker.
 * Verbs only start a procedure; Tick advances each one, and when a reading or load ends it points
 * the receive path back at browsing of the current item and the watch list. WaitForWork blocks on
 * whichever signal the running procedure waits for. Before any record is released, every reference
 * to it (current item, watch list, worker, receive filter) is dropped.
 */
#include "app/Workbench.h"

#include <algorithm>
#include <optional>
#include <thread>
#include <utility>

#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"
#include "app/menus/CsvFile.h"
#include "app/menus/CsvWriter.h"
#include "app/menus/RegisterAccess.h"
#include "app/tools/IdProgrammer.h"

namespace tessaline {

// Members are built in their declaration order in the header, not in this list's order. The error
// callback runs on the watch worker, so it only appends to the inbox, which Tick drains on this
// thread.
Workbench::Workbench(UserPort& user, std::string driverDirectory, Clock& clock)
    : user_(user),
      clock_(clock),
      dispatch_(user),
      logWriter_([this](const std::string& failure) { user_.AddEvent(kEventError, kSourceUser, failure); }),
      link_(user, dispatch_, std::move(driverDirectory), clock),
      capture_({user, {link_, dispatch_, buffer_, clock}, devices_, items_, errors_, [this] { ReleaseReferences(); }}),
      dataFile_(user, {link_, dispatch_, buffer_, clock}),
      answerScan_(user, link_, dispatch_, clock, devices_),
      answerRead_(user, link_, dispatch_, clock),
      answerLoad_(link_, dispatch_, clock),
      busLoad_(clock.Now()),
      worker_({user, dispatch_, link_, watch_, clock},
              {[this](std::optional<std::string> editText) { GuiUpdate(std::move(editText)); },
               [this](std::vector<DeviceErrorReport> reports) {
                   ucan::MutexLock lock(errorInboxLock_);
                   errorInbox_.insert(errorInbox_.end(), reports.begin(), reports.end());
               }}) {}

// The worker stops first so that neither of its callbacks runs while the members it reaches are
// destroyed; members then go in reverse declaration order.
Workbench::~Workbench() {
    worker_.Stop();
    dispatch_.DetachFilter();
}

bool Workbench::Connect(bool scan) {
    // Waits for a close begun by BeginDisconnect and adds its "Disconnected" before the new
    // connection is announced.
    FinishDisconnect();
    // The menus the scan loads replace whatever an unfinished CSV file would bring.
    offlineLoad_.reset();
    // Before the link opens, so that no frame of the new connection is missed.
    countedBeforeConnect_ = CountedSinceStart();
    if (!link_.ConnectBus()) {
        user_.AddEvent(kEventError, kSourceUser, "No connection");
        return false;
    }
    // Tick adds "Connected" only once the capture rests in Hidden or Choosing, so after the scan
    // rather than here.
    announceConnected_ = true;
    if (scan) capture_.StartScan();
    Tick();  // a scan abandoned at once has already finished
    return true;
}

void Workbench::Disconnect() {
    BeginDisconnect();
    FinishDisconnect();
}

void Workbench::BeginDisconnect() {
    // Unconnected, announceDisconnected_ stays false and FinishDisconnect adds nothing.
    if (!Connected()) return;
    answerRead_.Abort();
    answerLoad_.Abort();
    StopListening(currentItem_);
    ShowWatch(false);
    SwitchErrorReportsOff();
    link_.BeginDisconnect();
    announceConnected_ = false;
    announceDisconnected_ = true;
}

void Workbench::FinishDisconnect() {
    link_.FinishDisconnect();
    // The flag is cleared as it is read, so the repeated calls from Tick add "Disconnected" only
    // once per disconnect.
    if (!std::exchange(announceDisconnected_, false)) return;
    user_.AddEvent(kEventDisconnected, kSourceUser, "Disconnected");
}

void Workbench::RefreshMenu() {
    // Refused while any procedure runs, since each of them holds references into the records about
    // to be released.
    if (CurrentPhase() != Phase::Hidden || dataFile_.Running() || AnswerDrivenRunning()) return;
    StopListening(currentItem_);
    ClearWatch();
    SwitchErrorReportsOff();
    // The returned list is a temporary, so the old records are freed here, after every reference
    // to them is gone.
    ReleaseItems();
    errors_.clear();
    capture_.StartScan();
}

bool Workbench::StartLoadOffline(const std::string& path) {
    if (Connected() || offlineLoad_) return false;
    offlineResult_.reset();
    // The released records go to the job instead of being freed on this thread.
    offlineLoad_ = std::make_unique<CsvLoadJob>(path, ReleaseItems());
    return true;
}

std::optional<int> Workbench::OfflineLoadPerMille() const {
    if (!offlineLoad_) return std::nullopt;
    return offlineLoad_->PerMille();
}

bool Workbench::ScanByAnswers() { return Idle() && answerScan_.Start(); }

// The load starts first, with no ids, so that the scan can be given its interest. If the scan
// refuses, the load is aborted so that nothing stays running.
bool Workbench::ScanAndLoadByAnswers() {
    if (!Idle() || !answerLoad_.Start({}, false)) return false;
    if (answerScan_.Start(&answerLoad_.Interest())) return true;
    answerLoad_.Abort();
    return false;
}

bool Workbench::LoadByAnswers(const std::vector<std::uint8_t>& ids) {
    if (ids.empty() || !Idle() || !answerLoad_.Start(ids)) return false;
    // Close marks the id set as complete, as PollScanAndLoad does for the combined procedure once
    // its scan ends.
    answerLoad_.Close();
    return true;
}

void Workbench::PollScanAndLoad() {
    // Sampled before polling, so the tail below runs on exactly the call on which the load stops.
    const bool loading = answerLoad_.Running();
    if (answerScan_.Running()) {
        answerScan_.Poll([this](const CanFrame& frame) { answerLoad_.Take(frame); });
        if (loading) {
            // Each poll offers every device in the table, so a device that has answered is loaded
            // while the scan still listens for the others.
            for (const DeviceEntry& device : devices_) answerLoad_.Add(device.id);
            if (!answerScan_.Running()) {
                // Once the scan is over, the load takes over the receive path and is told that no
                // more ids will come.
                answerLoad_.TakeReceivePath();
                answerLoad_.Close();
            }
        }
        answerLoad_.Advance();
    } else {
        answerLoad_.Poll();
    }
    // Runs only when a load was running on entry and has now ended: its devices go into the tree
    // and browsing gets the receive path back.
    if (!loading || answerLoad_.Running()) return;
    const std::vector<DownloadedDevice> downloaded = answerLoad_.TakeDownloaded();
    if (!downloaded.empty()) capture_.PlaceLoad(downloaded);
    if (Connected()) dispatch_.SetReceiveMode(ReceiveMode::Browsing, currentItem_, &watch_);
}

bool Workbench::ReadByAnswers(const std::vector<MenuItemType*>& items) { return Idle() && answerRead_.Start(items); }

void Workbench::Tick() {
    // While the adapter is still closing, FinishDisconnect would block; it is skipped so the tick
    // stays short, and a later tick adds "Disconnected".
    if (!Closing()) FinishDisconnect();
    capture_.Tick();
    dataFile_.Tick();
    PollScanAndLoad();
    // As with the load, running is sampled before Poll to catch the tick on which the reading
    // ends.
    const bool reading = answerRead_.Running();
    answerRead_.Poll();
    if (reading && !answerRead_.Running() && Connected()) {
        dispatch_.SetReceiveMode(ReceiveMode::Browsing, currentItem_, &watch_);
    }
    if (offlineLoad_ && offlineLoad_->Finished()) {
        // The rows read replace items_, and the result is kept until TakeOfflineLoadResult hands
        // it out.
        offlineResult_ = offlineLoad_->TakeRows(items_);
        offlineLoad_.reset();
    }
    const Phase phase = capture_.CurrentPhase();
    if (announceConnected_ && (phase == Phase::Hidden || phase == Phase::Choosing)) {
        announceConnected_ = false;
        user_.AddEvent(kEventSuccess, kSourceUser, "Connected");
    }
    // A load ends with a new tree and a reading with the current item: either way
    // browsing (the current item and the watch list) takes the receive path back.
    const bool resting = phase == Phase::Hidden || phase == Phase::Choosing;
    // True only on the first resting tick after Reading or Loading, because lastPhase_ is updated
    // below.
    const bool ended = (lastPhase_ == Phase::Reading || lastPhase_ == Phase::Loading) && resting;
    if (ended && Connected()) {
        dispatch_.SetReceiveMode(ReceiveMode::Browsing, currentItem_, &watch_);
    }
    lastPhase_ = phase;
    ReportDeviceErrors();
}

namespace {

// timeout, or less when deadline comes first.
std::chrono::milliseconds Until(std::optional<Clock::TimePoint> deadline, Clock::TimePoint now,
                                std::chrono::milliseconds timeout) {
    // With no deadline the whole timeout is used. A deadline already past gives 0. A deadline 30.2
    // ms away with a 100 ms timeout gives ceil = 31 ms, so the wait does not end before the
    // deadline.
    if (!deadline) return timeout;
    if (*deadline <= now) return std::chrono::milliseconds(0);
    return std::min(timeout, std::chrono::ceil<std::chrono::milliseconds>(*deadline - now));
}

}  // namespace

void Workbench::WaitForWork(std::chrono::milliseconds timeout) {
    if (answerScan_.Running()) {
        const auto loadDeadline = answerLoad_.NextDeadline();
        // When scan and load both run, the wait ends at the earlier of their two deadlines.
        const auto deadline = loadDeadline ? std::min(*loadDeadline, answerScan_.Deadline()) : answerScan_.Deadline();
        dispatch_.answerMsg.Wait(Until(deadline, clock_.Now(), timeout));
        return;
    }
    if (answerLoad_.Running()) {
        dispatch_.answerMsg.Wait(Until(answerLoad_.NextDeadline(), clock_.Now(), timeout));
        return;
    }
    if (answerRead_.Running()) {
        dispatch_.answerMsg.Wait(Until(answerRead_.NextDeadline(), clock_.Now(), timeout));
        return;
    }
    // Reached only with no answer-driven procedure running, since those wait on answerMsg instead.
    switch (CurrentPhase()) {
        case Phase::Scanning:
            dispatch_.canAllMsg.Wait(timeout);
            return;
        case Phase::Reading:
            dispatch_.canMsg.Wait(timeout);
            return;
        case Phase::Loading:
            // The download's worker takes "CANAllMsg" itself; wait for its end instead.
            capture_.WaitForDownload(timeout);
            return;
        case Phase::Hidden:
        case Phase::Choosing:
            if (offlineLoad_) offlineLoad_->WaitUntilFinished(timeout);
            else if (dataFile_.Running()) dataFile_.WaitForEnd(timeout);
            else clock_.SleepFor(timeout);
            return;
    }
}

void Workbench::SelectItem(MenuItemType* item) {
    // Listening to the previous item stops before currentItem_ changes; nullptr is passed through
    // unchanged.
    if (Connected()) StopListening(currentItem_);
    currentItem_ = item;
    worker_.SetCurrentItem(item);
    // A text handed over for the previous item has not been taken yet: it is not this one's.
    editText_.reset();
    if (item == nullptr || !Connected()) return;
    dispatch_.SetReceiveMode(ReceiveMode::Browsing, item, &watch_);
    StartListening(*item);
}

namespace {

// The records are the facade's own (items_): callers hand them back read-only, and
// only the verbs that write a value change it.
void GiveValue(const MenuItemType& item, TaggedValue value) {
    const_cast<MenuItemType&>(item).SetValue(std::move(value));
}

}  // namespace

EditorEntry Workbench::WriteValue(const MenuItemType& item, std::string_view text, bool program, SameValue same) {
    // program or SameValue::Send lets a value equal to the item's still be written.
    EditorEntry entry = EntryFromEditor(item, text, program || same == SameValue::Send);
    if (entry.outcome == EditorEntry::Outcome::Write) {
        // The value goes into the record first, because WriteItem is given only the item to send.
        GiveValue(item, entry.value);
        WriteItem(link_, &item, program);
    }
    return entry;
}

std::optional<TaggedValue> Workbench::StepValue(const MenuItemType& item, int delta) {
    std::optional<TaggedValue> stepped = SteppedValue(item, delta);
    if (stepped) {
        GiveValue(item, *stepped);
        WriteItem(link_, &item, false);
    }
    return stepped;
}

void Workbench::StartListening(MenuItemType& item) { tessaline::StartListening(link_, item); }

void Workbench::StopListening(MenuItemType* item) { tessaline::StopListening(link_, item); }

bool Workbench::GetDataFile(std::uint8_t device) {
    if (!Idle()) return false;
    // StartGet returns nothing, so being idle is enough for true.
    dataFile_.StartGet(device);
    return true;
}

bool Workbench::SetDataFile(std::uint8_t device, TransferBuffer block) {
    return Idle() && dataFile_.StartSet(device, std::move(block));
}

namespace {

std::optional<std::string> SendProgrammerCommand(BusLink& link, UserPort& user, std::uint8_t device,
                                                 const ProgrammerCommand& command) {
    // A refusal is returned as it is, and no frame or event is produced.
    if (command.refusal) return command.refusal;
    const ProgrammerFrame& f = command.frame;
    link.SendFrame(f.pri, f.dest, f.src, f.reg, f.flags, f.dlc, f.data);
    // Added whether or not the frame went out: a send error has shown its own text.
    user.AddEvent(kEventSuccess, device, command.eventText);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> Workbench::ProgramNodeAddress(std::uint8_t device, std::string_view typedId) {
    return SendProgrammerCommand(link_, user_, device, NewNodeAddressCommand(device, typedId));
}

std::optional<std::string> Workbench::ProgramName(std::uint8_t device, std::string_view typedName) {
    return SendProgrammerCommand(link_, user_, device, NewNameCommand(device, typedName));
}

std::optional<std::string> Workbench::SaveCsv(const std::string& path) const {
    return tessaline::SaveCsv(path, items_, CsvDateText(clock_.WallNow()));
}

std::string Workbench::CsvFileText() const { return CsvText(items_, CsvDateText(clock_.WallNow())); }

ReceiveCounters Workbench::Counters() const {
    // Each count is measured from the baseline taken in Connect; for example, 1500 received now
    // minus 1200 before connecting gives 300.
    const ReceiveCounters& before = countedBeforeConnect_;
    const ReceiveCounters now = CountedSinceStart();
    ReceiveCounters counters;
    counters.received = now.received - before.received;
    counters.rxQueueDropped = now.rxQueueDropped - before.rxQueueDropped;
    counters.errorQueueDropped = now.errorQueueDropped - before.errorQueueDropped;
    counters.adapterPacketsDropped = now.adapterPacketsDropped - before.adapterPacketsDropped;
    counters.sendRefused = now.sendRefused - before.sendRefused;
    counters.samplesDropped = now.samplesDropped - before.samplesDropped;
    counters.logLinesDropped = now.logLinesDropped - before.logLinesDropped;
    // The overrun is a flag rather than a count, so it is taken as it is now.
    counters.driverQueueOverrun = now.driverQueueOverrun;
    return counters;
}

ReceiveCounters Workbench::CountedSinceStart() const {
    ReceiveCounters counters;
    counters.received = dispatch_.TotalReceived();
    counters.rxQueueDropped = dispatch_.rxQueue.Dropped();
    counters.errorQueueDropped = dispatch_.errorQueue.Dropped();
    counters.adapterPacketsDropped = link_.AdapterPacketsDropped();
    counters.driverQueueOverrun = link_.DriverQueueOverrun();
    counters.sendRefused = link_.SendRefused();
    // samplesDropped is read under the watch list's own lock.
    counters.samplesDropped = watch_.Locked([](const WatchList::Guarded& g) { return g.samplesDropped; });
    counters.logLinesDropped = logWriter_.Dropped();
    return counters;
}

// Also the capture's callback before it replaces the tree. The read is aborted and the watch list
// emptied before the worker loses its current item; WaitForRecords then keeps the worker from
// touching records, and the filter is detached last.
void Workbench::ReleaseReferences() {
    answerRead_.Abort();
    ClearWatch();
    currentItem_ = nullptr;
    worker_.SetCurrentItem(nullptr);
    editText_.reset();
    worker_.WaitForRecords();
    dispatch_.DetachFilter();
}

ItemList Workbench::ReleaseItems() {
    ReleaseReferences();
    // Idle mode stops frames from being routed to the records; the exchange leaves items_ empty.
    dispatch_.SetReceiveMode(ReceiveMode::Idle);
    return std::exchange(items_, {});
}

void Workbench::SwitchErrorReportsOff() {
    for (const DeviceEntry& device : devices_) {
        // One RTR frame to the Errors register of each device in the table.
        link_.SendFrame(kWorkbenchPriority, device.id, kPcNode, reg::Errors, fl::Rtr);
    }
}

// Connected, no data-file or answer-driven procedure running, and the capture resting in Hidden or
// Choosing.
bool Workbench::Idle() const {
    const Phase phase = CurrentPhase();
    return Connected() && !dataFile_.Running() && !AnswerDrivenRunning() &&
           (phase == Phase::Hidden || phase == Phase::Choosing);
}

}  // namespace tessaline
