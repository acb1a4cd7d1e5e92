#include "app/buslink/BusLink.h"

#include <algorithm>

#include "app/buslink/BusFrame.h"
#include "app/buslink/DriverErrorText.h"
#include "app/buslink/FrameId.h"

namespace tessaline {

namespace {

// The driver's callbacks carry no context pointer; one connection exists per
// process, so they reach the link that is connecting or connected through this.
std::atomic<BusLink*> activeLink{nullptr};

}  // namespace

struct DriverCallbacks {
    static void OnEvent(UcanHandle handle, std::uint8_t event) {
        if (BusLink* link = activeLink.load(std::memory_order_acquire)) link->OnCanEvent(handle, event);
    }
    static void OnConnect(std::uint8_t event, std::uint32_t param) {
        if (BusLink* link = activeLink.load(std::memory_order_acquire)) link->OnConnectControl(event, param);
    }
};

namespace {

// Bus timing 0x00/0x14 selects 1 Mbit/s on an SJA1000; mask and code pass every frame.
constexpr std::uint8_t kBusTiming0 = 0x00;
constexpr std::uint8_t kBusTiming1 = 0x14;
constexpr std::uint32_t kAcceptAllMask = 0xFFFFFFFF;
constexpr std::uint32_t kAcceptAllCode = 0x00000000;

}  // namespace

BusLink::BusLink(UserPort& user, ReceiveDispatch& dispatch, std::string driverDirectory, Clock& clock)
    : user_(user), dispatch_(dispatch), driverDirectory_(std::move(driverDirectory)), clock_(clock) {}

BusLink::~BusLink() {
    // A driver thread must never call back into a destroyed link.
    DisconnectBus();
    BusLink* self = this;
    activeLink.compare_exchange_strong(self, nullptr);
}

bool BusLink::ConnectBus() {
    if (BusConnected()) return true;

    std::optional<DriverEntryPoints> driver = LoadDriver(driverDirectory_, ConnectionType());
    UcanResult code = driver ? UCAN_OK : UCAN_ERR_LOAD_LIBRARY;
    {
        ucan::MutexLock lock(bindingLock_);
        driver_ = driver;
        handle_ = 0;
        rxFrame_ = CanFrame{};
    }
    activeLink.store(this, std::memory_order_release);

    if (driver) {
        driver->initHwConnectControl(&DriverCallbacks::OnConnect);
        // The driver may write the handle byte; it stays ours until ReleaseDriver.
        UcanHandle handle = 0;
        code = driver->initHardware(&handle, static_cast<std::uint8_t>(UCAN_ANY_MODULE), &DriverCallbacks::OnEvent);
        {
            ucan::MutexLock lock(bindingLock_);
            handle_ = handle;
        }
        if (code == UCAN_OK) code = driver->initCan(handle, kBusTiming0, kBusTiming1, kAcceptAllMask, kAcceptAllCode);
    }
    if (code == UCAN_OK) {
        sender_.Start([this, binding = *CurrentBinding()](CanFrame& frame) { WriteFrame(binding, frame); });
        connected_.store(true, std::memory_order_release);
        return true;
    }
    user_.ShowError(DriverErrorText(code));
    if (explainOpenFailure_) {
        if (const auto reason = explainOpenFailure_(ConnectionType(), code)) {
            user_.AddEvent(kEventError, kSourceAdapter, *reason);
        }
    }
    ReleaseDriver();
    return false;
}

void BusLink::DisconnectBus() {
    if (!BusConnected()) return;
    // The frames of the disconnect command go to the driver first, then the pause
    // lets them leave the adapter.
    sender_.Stop(kSendFlushLimit);
    clock_.SleepFor(kDisconnectPause);
    if (const auto binding = CurrentBinding()) {
        binding->entry.resetCan(binding->handle);
        binding->entry.deinitCan(binding->handle);
    }
    ReleaseDriver();
    connected_.store(false, std::memory_order_release);
}

void BusLink::ReleaseDriver() {
    if (const auto binding = CurrentBinding()) {
        binding->entry.deinitHardware(binding->handle);
        binding->entry.deinitHwConnectControl();
    }
    {
        ucan::MutexLock lock(bindingLock_);
        handle_.reset();
        rxFrame_.reset();
    }
    BusLink* self = this;
    activeLink.compare_exchange_strong(self, nullptr);
}

std::optional<BusLink::Binding> BusLink::CurrentBinding() const {
    ucan::MutexLock lock(bindingLock_);
    if (!driver_ || !handle_) return std::nullopt;
    return Binding{*driver_, *handle_};
}

UcanResult BusLink::SendFrame(std::uint8_t pri, std::uint8_t ds, std::uint8_t sr, std::uint8_t reg,
                              std::uint8_t flags, std::uint8_t dlc, const std::uint8_t (&data)[8]) {
    // The identifier fields are added, so larger values would corrupt their
    // neighbours and reach the wrong node: refuse them outright.
    if (pri > kMaxPriority || ds > kMaxNode || sr > kMaxNode || dlc > 8) {
        ReportCode(UCAN_ERR_PARAMETER);
        return UCAN_ERR_PARAMETER;
    }
    if (!BusConnected()) return UCAN_ERR_NOT_INITIALIZED;

    CanFrame frame = BusFrame(ds, sr, reg, flags, nullptr, dlc, pri);
    // The record carries all eight bytes, whatever the count.
    std::copy_n(data, 8, frame.Data);
    switch (sender_.Push(frame)) {
        case FrameSender::Queued::Yes:
            return UCAN_OK;
        case FrameSender::Queued::Full:
            return UCAN_ERR_TX_QUEUE_FULL;
        case FrameSender::Queued::Stopped:
            break;
    }
    return UCAN_ERR_NOT_INITIALIZED;
}

void BusLink::WriteFrame(const Binding& binding, CanFrame& frame) {
    // Echoed as it goes to the driver, so the frame monitor shows it before any answer.
    user_.EchoFrame(frame, FrameDirection::Sent);
    const UcanResult result = binding.entry.writeCanMsg(binding.handle, &frame);
    if (result != UCAN_OK) ReportCode(result);
}

UcanResult BusLink::SendFrame(std::uint8_t pri, std::uint8_t ds, std::uint8_t sr, std::uint8_t reg,
                              std::uint8_t flags) {
    static constexpr std::uint8_t kNoData[8] = {};
    return SendFrame(pri, ds, sr, reg, flags, 0, kNoData);
}

void BusLink::ReportCode(UcanResult code) { user_.ShowError(DriverErrorText(code)); }

std::optional<std::uint16_t> BusLink::ReadCanStatus() {
    const auto binding = CurrentBinding();
    if (!binding) return std::nullopt;
    UcanStatus status{};
    binding->entry.getStatus(binding->handle, &status);
    const std::uint16_t word = status.CanStatus;
    if ((word & kReceiveQueueOverrunBit) != 0) driverOverrun_.store(true);
    // The outside vendor library's UsbStatus holds link bits, not a count.
    if (ConnectionType() != kVendorConnection) adapterPacketsDropped_.fetch_add(status.UsbStatus);
    return word;
}

bool BusLink::CheckDriverQueue() {
    const bool known = driverOverrun_.load();
    const auto word = ReadCanStatus();
    if (!known && word && (*word & kReceiveQueueOverrunBit) != 0) {
        user_.AddEvent(kEventError, kSourceAdapter, CanStatusText(kReceiveQueueOverrunBitNumber));
    }
    return driverOverrun_.load();
}

void BusLink::ShowBusStatus() {
    const auto word = ReadCanStatus();
    if (!word) return;
    if (*word == 0) {
        user_.SetStatusText(kNoCanErrorsText);
        return;
    }
    for (unsigned bit = 0; bit < 10; ++bit) {
        if ((*word & (1u << bit)) == 0) continue;
        const std::string text = CanStatusText(bit);
        user_.SetStatusText(text);
        user_.AddEvent(kEventError, kSourceAdapter, text);
    }
}

void BusLink::OnCanEvent(UcanHandle, std::uint8_t event) {
    switch (event) {
        case UCAN_EVENT_HW_INITIALIZED:
            user_.SetStatusText("Hardware initialized");
            break;
        case UCAN_EVENT_CAN_INITIALIZED:
            user_.SetStatusText("Connected to CAN");
            break;
        case UCAN_EVENT_RECEIVE:
            DrainOnReceiveThread();
            break;
        case UCAN_EVENT_STATUS:
            dispatch_.canStatus.Set();
            break;
        case UCAN_EVENT_CAN_DEINITIALIZED:
            user_.SetStatusText("Disconnected from CAN");
            break;
        case UCAN_EVENT_HW_DEINITIALIZED:
            user_.SetStatusText("Hardware deinitialized");
            break;
        default:
            break;
    }
}

// The driver's receive thread exists only while the binding is fixed, between
// UcanInitCan and UcanDeinitCan, so reading it without the lock cannot race a
// writer; and the drain must not wait on a lock that the GUI thread holds.
void BusLink::DrainOnReceiveThread() NO_THREAD_SAFETY_ANALYSIS {
    if (driver_ && handle_ && rxFrame_) dispatch_.DrainReceived(driver_->readCanMsg, *handle_, *rxFrame_);
}

void BusLink::OnConnectControl(std::uint8_t event, std::uint32_t) {
    const char* text = nullptr;
    switch (event) {
        case UCAN_EVENT_CONNECT:
            text = "USB-CAN module connected";
            break;
        case UCAN_EVENT_DISCONNECT:
            user_.ShowError("USB-CAN module is disconnected. Please close application.");
            text = "USB-CAN module disconnected";
            break;
        case UCAN_EVENT_FATAL_DISCONNECT:
            text = "Fatal USB-CAN module disconnection";
            break;
        default:
            return;
    }
    user_.SetStatusText(text);
    user_.AddEvent(kEventError, kSourceAdapter, text);
}

}  // namespace tessaline
