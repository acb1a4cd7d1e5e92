/*
 * Connect loads the catalogue, opens the bus through link_ and starts a worker thread that drains
 * the receive queue into OnFrame; Disconnect undoes these steps. Caller methods hold callLock_ for
 * their whole run and take stateLock_ only around what the worker shares: the pending read, the
 * owed_ answer counts and the logs. A read notes how many answers its register already owes, sends
 * its request with stateLock_ released, then waits on stateChanged_ until TakeAnswer marks its own
 * answer. Writes add an owed answer before sending, and OnFrame pushes each matching frame's value
 * into that register's log.
 */
#include "Farrowmede.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ComPort.h"
#include "RegisterValues.h"
#include "app/adapters/OpenFailureExplainer.h"
#include "app/buslink/FrameId.h"
#include "app/menus/AnswerMatches.h"
#include "app/menus/RegisterAccess.h"
#include "app/menus/TextCharacters.h"
#include "app/menus/ValueCodec.h"
#include "app/menus/ValueText.h"
#include "farrowmede.h"

namespace farrowmede {

using tessaline::MenuItemType;
namespace fl = tessaline::fl;

namespace {

constexpr char kCatalogueFile[] = "FARROWMEDE.CSV";
// Handed to link_.SetConnectionType: caller type 0 selects the first, caller type 1 the second.
constexpr int kHalvendConnection = 1;
constexpr int kCorvaneConnection = 2;
// Logs pass this node to AnswerMatches, where reads and owed answers pass kPcNode.
constexpr std::uint8_t kAnyNode = 255;
// How long the worker sleeps between looks at its stop flag when no frame comes.
constexpr std::chrono::milliseconds kWorkerPoll{20};
// How often a waiting read looks at the clock, which need not be the steady one.
constexpr std::chrono::milliseconds kClockLook{20};

// Counted in characters: each is one byte at the C boundary.
bool Fits(std::string_view text, std::size_t maxLength) { return tessaline::CharacterCount(text) <= maxLength; }

// A listing's next name: FM_OK with name, and advance() moves the listing past it;
// or FM_BUFFER_TOO_SHORT, moving nothing, so the next call offers it again.
template <typename Advance>
int Offer(const std::string& entry, std::size_t maxLength, std::string& name, Advance&& advance) {
    // The name and the cursor are left untouched, so with maxLength 5 a six-character entry is
    // refused on every call until a larger buffer comes.
    if (!Fits(entry, maxLength)) return FM_BUFFER_TOO_SHORT;
    name = entry;
    // The cursor moves only after name is set, so it never skips an entry that was not handed out.
    advance();
    return FM_OK;
}

}  // namespace

// Accepts a frame only when it has at least one data byte and none of the Rtr, W or Q flags.
bool ValueFrames::Wants(const CanFrame& frame) const {
    return frame.Dlc > 0 && (tessaline::FrameFlags(frame) & (fl::Rtr | fl::W | fl::Q)) == 0;
}

// link_ is given user_ and dispatch_, which are declared before it and so already constructed.
Farrowmede::Farrowmede(std::string driverDirectory, tessaline::Clock& clock)
    : clock_(clock), link_(user_, dispatch_, std::move(driverDirectory), clock) {
    link_.SetOpenFailureExplainer(tessaline::ExplainOpenFailure);
}

// Disconnect joins the worker before the members it uses are destroyed; without a connection it
// just returns FM_NOT_CONNECTED.
Farrowmede::~Farrowmede() { Disconnect(); }

int Farrowmede::Connect(int type, int comPort) {
    std::lock_guard call(callLock_);
    if (connected_) return FM_ALREADY_CONNECTED;
    // The catalogue's own failure code is returned as is; every later failure clears the catalogue
    // again.
    if (const int code = catalogue_.Load(kCatalogueFile); code != FM_OK) return code;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    bool ready = false;
    // Any type other than 0 or 1 leaves ready false, so for example type 2 gives
    // FM_CANNOT_CONNECT.
    if (type == 0) {
        link_.SetConnectionType(kHalvendConnection);
        ready = true;
    } else if (type == 1) {
        link_.SetConnectionType(kCorvaneConnection);
        // A comPort below 1 or an unknown current directory makes the serial connection fail
        // before the bus is tried.
        ready = !error && PrepareCorvanePort(here, comPort);
    }
    // ConnectBus is not called when preparation already failed.
    if (!ready || !link_.ConnectBus()) {
        catalogue_.Clear();
        return FM_CANNOT_CONNECT;
    }
    connected_ = true;
    // Log time stamps count from here.
    connectedAt_ = clock_.Now();
    // The cursor starts at the end, so NextDevice before FirstDevice gives FM_END_OF_LIST.
    deviceCursor_ = catalogue_.Devices().size();
    registerDevice_ = nullptr;
    // The worker is running before the receive mode is switched to browsing.
    StartWorker();
    dispatch_.SetReceiveMode(tessaline::ReceiveMode::Browsing, nullptr, &valueFrames_);
    return FM_OK;
}

int Farrowmede::Disconnect() {
    std::lock_guard call(callLock_);
    if (!connected_) return FM_NOT_CONNECTED;
    std::map<MenuItemType*, RegisterLog> logs;
    {
        std::lock_guard state(stateLock_);
        // Swapping under stateLock_ leaves the worker no logs to fill from here on.
        logs.swap(logs_);
        owed_.clear();
    }
    // StopListening goes to the link outside stateLock_, which the worker needs for every frame.
    for (auto& [item, log] : logs) tessaline::StopListening(link_, item);
    dispatch_.SetReceiveMode(tessaline::ReceiveMode::Idle);
    dispatch_.DetachFilter();
    link_.DisconnectBus();
    // The worker is joined only after the bus is down, and the queue is emptied after the join so
    // no frame is left over for the next connection.
    StopWorker();
    dispatch_.ClearRxQueue();
    // registerDevice_ points into the catalogue, so it is reset before the catalogue is cleared.
    registerDevice_ = nullptr;
    catalogue_.Clear();
    connected_ = false;
    return FM_OK;
}

int Farrowmede::FirstDevice(std::size_t maxLength, std::string& name) {
    std::lock_guard call(callLock_);
    if (!connected_) return FM_NOT_CONNECTED;
    // Cursor 0 on an empty list makes NextDevice report the end as well.
    if (catalogue_.Devices().empty()) {
        deviceCursor_ = 0;
        return FM_END_OF_LIST;
    }
    // With devices A and B: this gives A and cursor 1, NextDevice gives B and cursor 2, then
    // FM_END_OF_LIST.
    return Offer(catalogue_.Devices().front().name, maxLength, name, [this] { deviceCursor_ = 1; });
}

int Farrowmede::NextDevice(std::size_t maxLength, std::string& name) {
    std::lock_guard call(callLock_);
    if (!connected_) return FM_NOT_CONNECTED;
    if (deviceCursor_ >= catalogue_.Devices().size()) return FM_END_OF_LIST;
    return Offer(catalogue_.Devices()[deviceCursor_].name, maxLength, name, [this] { ++deviceCursor_; });
}

int Farrowmede::FirstRegister(std::string_view device, std::size_t maxLength, std::string& name) {
    std::lock_guard call(callLock_);
    if (!connected_) return FM_NOT_CONNECTED;
    const CatalogueDevice* found = catalogue_.FindDevice(device);
    // An unknown device leaves registerDevice_ null and a device without registers leaves cursor
    // 0, so NextRegister gives FM_END_OF_LIST either way.
    if (found == nullptr || found->registers.empty()) {
        registerDevice_ = found;
        registerCursor_ = 0;
        return found == nullptr ? FM_NO_SUCH_DEVICE : FM_END_OF_LIST;
    }
    // The listing switches to the new device only when its first name fits; on FM_BUFFER_TOO_SHORT
    // the previous register listing stays as it was.
    return Offer(found->registers.front()->name, maxLength, name, [&] {
        registerDevice_ = found;
        registerCursor_ = 1;
    });
}

int Farrowmede::NextRegister(std::size_t maxLength, std::string& name) {
    std::lock_guard call(callLock_);
    if (!connected_) return FM_NOT_CONNECTED;
    // registerDevice_ is null before any FirstRegister since connecting.
    if (registerDevice_ == nullptr || registerCursor_ >= registerDevice_->registers.size()) return FM_END_OF_LIST;
    return Offer(registerDevice_->registers[registerCursor_]->name, maxLength, name, [this] { ++registerCursor_; });
}

// Called with callLock_ already held by the public method.
int Farrowmede::Find(std::string_view device, std::string_view reg, MenuItemType*& item) const {
    if (!connected_) return FM_NOT_CONNECTED;
    return catalogue_.Find(device, reg, item);
}

int Farrowmede::Read(std::string_view device, std::string_view reg, std::chrono::milliseconds timeout, int retries,
                     MenuItemType*& item, tessaline::TaggedValue& value) {
    if (const int code = Find(device, reg, item); code != FM_OK) return code;
    // A plain read request also ends the device's sending to us, which a log needs:
    // a logged register is asked with the start-listening request, answered at once too.
    const bool logged = item->requestCount.load() > 0;
    const std::uint8_t flags = logged ? (fl::Rtr | fl::R) : fl::Rtr;
    const long long requests = 1LL + std::max(retries, 0);  // counted wide: retries may be INT_MAX
    // With retries 2 three requests go out, each with its own full timeout; a negative retries
    // still sends one.
    for (long long request = 0; request < requests; ++request) {
        if (auto answer = Request(*item, flags, timeout)) {
            value = std::move(*answer);
            return FM_OK;
        }
    }
    return FM_TIMEOUT;
}

std::optional<tessaline::TaggedValue> Farrowmede::Request(MenuItemType& item, std::uint8_t flags,
                                                          std::chrono::milliseconds timeout) {
    std::unique_lock state(stateLock_);
    // owed_[&item] reads the count before this read's own request is added: with one write still
    // unanswered, earlierAnswers is 1 and Owe makes the count 2.
    pendingRead_ = PendingRead{&item, owed_[&item], std::nullopt, std::nullopt};
    Owe(item);
    // The lock is released while sending because the worker needs it to take the answer, which may
    // come before SendFrame returns.
    state.unlock();
    const UcanResult sent =
        link_.SendFrame(tessaline::kWorkbenchPriority, item.deviceId, tessaline::kPcNode, item.regId, flags);
    state.lock();
    std::optional<tessaline::TaggedValue> value;
    if (sent != UCAN_OK) {
        // No request went out, so nothing is owed for it and Read tries again.
        Forgive(item);
    } else if (WaitForAnswer(state, timeout)) {
        value = std::move(pendingRead_->answer);
    } else if (pendingRead_->newest) {
        value = std::move(pendingRead_->newest);
        owed_.erase(&item);  // what is still owed never came and will not
    }
    // Reset under stateLock_, so the worker stops matching frames against this read.
    pendingRead_.reset();
    return value;
}

void Farrowmede::Owe(MenuItemType& item) { ++owed_[&item]; }

// An unknown register is ignored and a count that reaches 0 is erased.
void Farrowmede::Forgive(MenuItemType& item) {
    const auto owed = owed_.find(&item);
    if (owed != owed_.end() && --owed->second == 0) owed_.erase(owed);
}

bool Farrowmede::WaitForAnswer(std::unique_lock<std::mutex>& state, std::chrono::milliseconds timeout) {
    // A negative timeout counts as 0: the read then succeeds only if its answer is already there.
    const auto deadline = clock_.Now() + std::max(timeout, std::chrono::milliseconds{0});
    while (!pendingRead_->answer) {
        const auto now = clock_.Now();
        if (now >= deadline) return false;
        // Waits in slices of at most kClockLook and also wakes on notify; for a 50 ms timeout the
        // slices are 20, 20 and 10 ms. wait_for releases stateLock_ while it waits.
        stateChanged_.wait_for(state, std::min<tessaline::Clock::TimePoint::duration>(deadline - now, kClockLook));
    }
    return true;
}

int Farrowmede::ReadText(std::string_view device, std::string_view reg, std::string& text,
                         std::chrono::milliseconds timeout, int retries) {
    std::lock_guard call(callLock_);
    MenuItemType* item = nullptr;
    tessaline::TaggedValue answer;
    if (const int code = Read(device, reg, timeout, retries, item, answer); code != FM_OK) return code;
    text = tessaline::ValueText(*item, answer);
    return FM_OK;
}

int Farrowmede::ReadNumber(std::string_view device, std::string_view reg, double& value,
                           std::chrono::milliseconds timeout, int retries) {
    std::lock_guard call(callLock_);
    MenuItemType* item = nullptr;
    tessaline::TaggedValue answer;
    if (const int code = Read(device, reg, timeout, retries, item, answer); code != FM_OK) return code;
    const auto number = ShownNumber(*item, answer);
    // The read itself succeeded, but an answer that gives no number is reported as
    // FM_NOT_ALLOWED_VALUE.
    if (!number) return FM_NOT_ALLOWED_VALUE;
    value = *number;
    return FM_OK;
}

int Farrowmede::Write(MenuItemType& item, const tessaline::TaggedValue& value, bool nonVolatile) {
    // EncodeValue reads the value from the item, so it is set first; it stays set even when the
    // send fails.
    item.SetValue(value);
    const tessaline::EncodedValue encoded = tessaline::EncodeValue(item);
    const std::uint8_t flags = nonVolatile ? (fl::N | fl::Q | fl::W) : (fl::Q | fl::W);
    {
        std::lock_guard state(stateLock_);
        Owe(item);  // before sending: the answer may be taken before SendFrame returns
    }
    const UcanResult sent = link_.SendFrame(tessaline::kWorkbenchPriority, item.deviceId, tessaline::kPcNode,
                                            item.regId, flags, encoded.length, encoded.bytes);
    if (sent == UCAN_OK) return FM_OK;
    std::lock_guard state(stateLock_);
    // No answer will come for a frame that was never sent, so the owed answer is taken back.
    Forgive(item);
    // The adapter refused the frame: the device cannot be reached, whatever the reason.
    return FM_CANNOT_CONNECT;
}

template <typename Given>
int Farrowmede::WriteChecked(std::string_view device, std::string_view reg, Given value, bool nonVolatile) {
    std::lock_guard call(callLock_);
    MenuItemType* item = nullptr;
    if (const int code = Find(device, reg, item); code != FM_OK) return code;
    // CheckWrite's code is passed on as is; on FM_OK its value is what gets written.
    const WriteCheck check = CheckWrite(*item, value, nonVolatile);
    if (check.code != FM_OK) return check.code;
    return Write(*item, check.value, nonVolatile);
}

int Farrowmede::WriteText(std::string_view device, std::string_view reg, std::string_view text, bool nonVolatile) {
    return WriteChecked(device, reg, text, nonVolatile);
}

int Farrowmede::WriteNumber(std::string_view device, std::string_view reg, double value, bool nonVolatile) {
    return WriteChecked(device, reg, value, nonVolatile);
}

int Farrowmede::StartLog(std::string_view device, std::string_view reg, int size) {
    std::lock_guard call(callLock_);
    MenuItemType* item = nullptr;
    if (const int code = Find(device, reg, item); code != FM_OK) return code;
    // Find runs first, so an unknown register reports its own code before a bad size; sizes run
    // from 1 to kLargestLog.
    if (size < 1 || size > kLargestLog) return FM_LOG_TOO_BIG;
    bool started = false;
    {
        std::lock_guard state(stateLock_);
        // A register already logged gets a fresh empty log of the new size, and no second
        // start-listening request is sent.
        started = logs_.insert_or_assign(item, RegisterLog(static_cast<std::size_t>(size))).second;
    }
    if (started) tessaline::StartListening(link_, *item);
    return FM_OK;
}

int Farrowmede::StopLog(std::string_view device, std::string_view reg) {
    std::lock_guard call(callLock_);
    MenuItemType* item = nullptr;
    if (const int code = Find(device, reg, item); code != FM_OK) return code;
    {
        std::lock_guard state(stateLock_);
        // A register that is not logged sends no stop-listening request.
        if (logs_.erase(item) == 0) return FM_NOT_LOGGED;
    }
    tessaline::StopListening(link_, item);
    return FM_OK;
}

int Farrowmede::TakeLog(std::string_view device, std::string_view reg,
                        const std::function<bool(const LogEntry&)>& accept, std::optional<TakenEntry>& taken) {
    MenuItemType* item = nullptr;
    if (const int code = Find(device, reg, item); code != FM_OK) return code;
    std::lock_guard state(stateLock_);
    const auto log = logs_.find(item);
    if (log == logs_.end()) return FM_NOT_LOGGED;
    const LogEntry* oldest = log->second.Oldest();
    if (oldest == nullptr) return FM_LOG_EMPTY;
    if (!accept(*oldest)) return FM_BUFFER_TOO_SHORT;
    taken = log->second.Take();
    // An entry marked with overflow is still handed out, with FM_LOG_OVERFLOW instead of FM_OK.
    return taken->overflow ? FM_LOG_OVERFLOW : FM_OK;
}

int Farrowmede::TakeLogText(std::string_view device, std::string_view reg, std::size_t maxLength, std::string& text,
                            std::int32_t& timeStamp) {
    std::lock_guard call(callLock_);
    MenuItemType* item = nullptr;
    // The item is looked up here as well because the accept callback needs it to format the entry.
    if (const int code = Find(device, reg, item); code != FM_OK) return code;
    std::optional<TakenEntry> taken;
    const int code = TakeLog(device, reg, [&](const LogEntry& entry) {
        // text holds the formatted entry even when it is refused for length.
        text = tessaline::ValueText(*item, entry.value);
        return Fits(text, maxLength);
    }, taken);
    // The time stamp is set only when an entry was really taken.
    if (taken) timeStamp = taken->entry.timeStamp;
    return code;
}

int Farrowmede::TakeLogNumber(std::string_view device, std::string_view reg, double& value,
                              std::int32_t& timeStamp) {
    std::lock_guard call(callLock_);
    MenuItemType* item = nullptr;
    if (const int code = Find(device, reg, item); code != FM_OK) return code;
    std::optional<TakenEntry> taken;
    const int code = TakeLog(device, reg, [](const LogEntry&) { return true; }, taken);
    // Nothing taken means FM_NOT_LOGGED, FM_LOG_EMPTY or a Find failure, passed on as is.
    if (!taken) return code;
    // A str8 entry that is no number is taken all the same, or it would block the log.
    const auto number = ShownNumber(*item, taken->entry.value);
    if (!number) return FM_NOT_ALLOWED_VALUE;
    value = *number;
    timeStamp = taken->entry.timeStamp;
    return code;
}

bool Farrowmede::WaitForLogged(std::string_view device, std::string_view reg, std::uint64_t count,
                               std::chrono::milliseconds timeout) {
    MenuItemType* item = nullptr;
    {
        std::lock_guard call(callLock_);
        // callLock_ is released before waiting, so other calls, including taking from this log,
        // run while this one waits.
        if (Find(device, reg, item) != FM_OK) return false;
    }
    std::unique_lock state(stateLock_);
    // The log is looked up again on each wake, so a StopLog during the wait makes this return
    // false at the time-out; the wait runs on the standard clock, not on clock_.
    return stateChanged_.wait_for(state, timeout, [&] {
        const auto log = logs_.find(item);
        return log != logs_.end() && log->second.Offered() >= count;
    });
}

void Farrowmede::StartWorker() {
    {
        std::lock_guard state(stateLock_);
        // Reset before the thread starts, so the stop flag from an earlier disconnect does not end
        // the new worker at once.
        stopWorker_ = false;
    }
    worker_ = std::thread([this] { Work(); });
}

void Farrowmede::StopWorker() {
    {
        std::lock_guard state(stateLock_);
        stopWorker_ = true;
    }
    // Wakes the worker from its wait instead of letting it sleep out a full poll.
    dispatch_.canMsg.Set();
    // joinable guards a worker never started; the std::thread must be joined before it is
    // reassigned or destroyed, or std::terminate is called.
    if (worker_.joinable()) worker_.join();
}

void Farrowmede::Work() {
    for (;;) {
        {
            std::lock_guard state(stateLock_);
            // The flag is seen at most one poll plus one queue drain after StopWorker sets it.
            if (stopWorker_) return;
        }
        dispatch_.canMsg.Wait(kWorkerPoll);
        // Every queued frame is handled in turn, including when the wait ended by time-out.
        dispatch_.rxQueue.TakeAll([this](const CanFrame& frame) { OnFrame(frame); });
    }
}

void Farrowmede::OnFrame(const CanFrame& frame) {
    std::lock_guard state(stateLock_);
    // One frame may both answer a read and feed any number of logs.
    bool changed = TakeAnswer(frame);
    for (auto& [item, log] : logs_) {
        if (tessaline::AnswerMatches(item, frame, kAnyNode)) {
            log.Push({item->Value(), Stamp()});
            changed = true;
        }
    }
    // Waiting reads and WaitForLogged are woken only when something they wait for changed.
    if (changed) stateChanged_.notify_all();
}

bool Farrowmede::TakeAnswer(const CanFrame& frame) {
    MenuItemType* item = nullptr;
    // The pending read's register is tried first, so its matching frame is never credited to
    // another owed register.
    if (pendingRead_ && tessaline::AnswerMatches(pendingRead_->item, frame, tessaline::kPcNode)) {
        item = pendingRead_->item;
    } else {
        for (const auto& [owing, count] : owed_) {
            if (tessaline::AnswerMatches(owing, frame, tessaline::kPcNode)) {
                item = owing;
                break;
            }
        }
    }
    if (item == nullptr) return false;
    // Each matching frame settles one owed answer, whether or not a read is waiting for it.
    Forgive(*item);
    // A frame for another register, or one arriving after the read was answered, wakes nobody.
    if (!pendingRead_ || pendingRead_->item != item || pendingRead_->answer) return false;
    // With earlierAnswers 1, the first matching frame is only kept as newest and the second
    // becomes the answer.
    if (pendingRead_->earlierAnswers > 0) {
        --pendingRead_->earlierAnswers;
        pendingRead_->newest = item->Value();
        return false;
    }
    pendingRead_->answer = item->Value();
    return true;
}

std::int32_t Farrowmede::Stamp() const {
    // Milliseconds on clock_ since the current connection began.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now() - connectedAt_);
    return static_cast<std::int32_t>(elapsed.count());
}

}  // namespace farrowmede
