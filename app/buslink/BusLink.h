// The connection to the bus through one adapter driver library, chosen by the
// connection type and bound with dlopen from the program's directory.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "annotated_mutex.h"
#include "app/Clock.h"
#include "app/UserPort.h"
#include "app/buslink/DriverLibrary.h"
#include "app/buslink/FrameSender.h"
#include "app/buslink/ReceiveDispatch.h"
#include "ucan.h"

namespace tessaline {

// Why the adapter of connectionType could not be opened, in plain words, when
// there is more to say than the driver's code; nothing otherwise.
using OpenFailureExplainer = std::function<std::optional<std::string>(int connectionType, UcanResult code)>;

class BusLink {
public:
    // driverDirectory: where the driver libraries lie, normally the program's folder.
    BusLink(UserPort& user, ReceiveDispatch& dispatch, std::string driverDirectory, Clock& clock = SystemClock());
    ~BusLink();
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    void SetConnectionType(int type) { connectionType_.store(type); }
    int ConnectionType() const { return connectionType_.load(); }

    // Given by the link's owner, who knows more of the adapters than their
    // interface tells; before ConnectBus, on the thread that connects.
    void SetOpenFailureExplainer(OpenFailureExplainer explain) { explainOpenFailure_ = std::move(explain); }
    // Opens the adapter at 1 Mbit/s; shows the driver's text and returns false on
    // failure, with the explainer's words as an event row of the adapter.
    bool ConnectBus();
    // Closes an open connection once the frames queued so far have gone out (for at
    // most kSendFlushLimit); nothing when none is open. Never from a driver callback.
    void DisconnectBus();
    bool BusConnected() const { return connected_.load(std::memory_order_acquire); }

    // Builds one frame and queues it for the writer thread, which echoes it and
    // writes it, showing the driver's text when the write fails; never waits for the
    // port. Refuses (code 7, shown, nothing sent) a priority above 3 or a node
    // address above 63; returns 13 without sending while not connected, and 11 for
    // a frame the full queue refuses: counted in SendRefused, not shown, since a
    // stalled port refuses them by the hundred.
    UcanResult SendFrame(std::uint8_t pri, std::uint8_t ds, std::uint8_t sr, std::uint8_t reg, std::uint8_t flags,
                         std::uint8_t dlc, const std::uint8_t (&data)[8]);
    // Same, for frames without data.
    UcanResult SendFrame(std::uint8_t pri, std::uint8_t ds, std::uint8_t sr, std::uint8_t reg, std::uint8_t flags);

    // Waits up to timeout until every frame queued so far has been handed to the driver.
    bool WaitUntilSent(std::chrono::milliseconds timeout) { return sender_.WaitUntilSent(timeout); }
    // Frames the full queue refused or a disconnect left unsent.
    std::uint64_t SendRefused() const { return sender_.Refused(); }

    // Reads the CAN status word and shows a text for each bit 0..9 that is set.
    void ShowBusStatus();
    // Asks the driver whether its receive queue overran, adds the overrun's event row
    // when it is new, and returns DriverQueueOverrun. It calls the driver: not for
    // the GUI thread (the watch worker asks).
    bool CheckDriverQueue();
    // Whether the driver has reported its receive queue overrun since the link was made.
    bool DriverQueueOverrun() const { return driverOverrun_.load(); }
    // Adapter packets the driver dropped as no frame (too short or too long), as its
    // status words have told so far.
    std::uint64_t AdapterPacketsDropped() const { return adapterPacketsDropped_.load(); }

    // The pause before UcanResetCan on disconnect.
    static constexpr std::chrono::milliseconds kDisconnectPause{50};
    // How long a disconnect lets the queued frames go out before it drops the rest.
    static constexpr std::chrono::milliseconds kSendFlushLimit{2000};

private:
    friend struct DriverCallbacks;
    void OnCanEvent(UcanHandle handle, std::uint8_t event);
    void OnConnectControl(std::uint8_t event, std::uint32_t param);
    void DrainOnReceiveThread();

    // What a caller needs of the bound driver, copied out under the lock so that no
    // driver call is made while holding it.
    struct Binding {
        DriverEntryPoints entry;
        UcanHandle handle;
    };
    std::optional<Binding> CurrentBinding() const EXCLUDES(bindingLock_);
    // The writer thread's work for one frame.
    void WriteFrame(const Binding& binding, CanFrame& frame);
    void ReleaseDriver();
    void ReportCode(UcanResult code);
    // The driver's status word, noting an overrun it reports; nullopt unconnected.
    std::optional<std::uint16_t> ReadCanStatus();

    UserPort& user_;
    ReceiveDispatch& dispatch_;
    const std::string driverDirectory_;
    Clock& clock_;
    std::atomic<int> connectionType_{2};
    std::atomic<bool> connected_{false};
    std::atomic<bool> driverOverrun_{false};
    std::atomic<std::uint64_t> adapterPacketsDropped_{0};
    OpenFailureExplainer explainOpenFailure_;  // the connecting thread's

    // Guards the binding below: written on the GUI thread by connect and disconnect,
    // read by the status queries on the watch worker. The drain reads it without the
    // lock: it runs only between UcanInitCan and UcanDeinitCan, when nobody writes it.
    mutable ucan::Mutex bindingLock_;
    std::optional<DriverEntryPoints> driver_ GUARDED_BY(bindingLock_);
    // The handle byte and the drain's frame exist from connect to ReleaseDriver.
    std::optional<UcanHandle> handle_ GUARDED_BY(bindingLock_);
    std::optional<CanFrame> rxFrame_ GUARDED_BY(bindingLock_);
    // Runs from a successful connect to the disconnect, with the binding it was given.
    FrameSender sender_;
};

}  // namespace tessaline
