#include "app/Workbench.h"

#include <thread>

#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"
#include "app/menus/CsvFile.h"
#include "app/menus/RegisterAccess.h"

namespace tessaline {

Workbench::Workbench(UserPort& user, std::string driverDirectory, Clock& clock)
    : user_(user),
      dispatch_(user),
      link_(user, dispatch_, std::move(driverDirectory), clock),
      capture_({user, {link_, dispatch_, buffer_, clock}, devices_, items_, errors_, [this] { ReleaseReferences(); }}) {}

Workbench::~Workbench() { dispatch_.DetachFilter(); }

bool Workbench::Connect() {
    if (!link_.ConnectBus()) {
        user_.AddEvent(kEventError, kSourceUser, "No connection");
        return false;
    }
    announceConnected_ = true;
    capture_.StartScan();
    Tick();  // a scan abandoned at once has already finished
    return true;
}

void Workbench::Disconnect() {
    if (!Connected()) return;
    StopListening(currentItem_);
    ClearWatch();
    SwitchErrorReportsOff();
    link_.DisconnectBus();
    announceConnected_ = false;
    user_.AddEvent(kEventDisconnected, kSourceUser, "Disconnected");
}

void Workbench::RefreshMenu() {
    if (CurrentPhase() != Phase::Hidden) return;
    StopListening(currentItem_);
    ClearWatch();
    SwitchErrorReportsOff();
    ReleaseReferences();
    dispatch_.SetReceiveMode(ReceiveMode::Idle);
    items_.clear();
    errors_.clear();
    capture_.StartScan();
}

CsvLoadResult Workbench::LoadOffline(const std::string& path) {
    ClearWatch();
    ReleaseReferences();
    dispatch_.SetReceiveMode(ReceiveMode::Idle);
    items_.clear();
    return LoadCsv(path, items_);
}

void Workbench::Tick() {
    capture_.Tick();
    const Phase phase = capture_.CurrentPhase();
    if (announceConnected_ && (phase == Phase::Hidden || phase == Phase::Choosing)) {
        announceConnected_ = false;
        user_.AddEvent(kEventSuccess, kSourceUser, "Connected");
    }
    if (lastPhase_ == Phase::Reading && phase != Phase::Reading && Connected()) {
        dispatch_.SetReceiveMode(ReceiveMode::Browsing, currentItem_, &watch_);
    }
    lastPhase_ = phase;
}

void Workbench::WaitForWork(std::chrono::milliseconds timeout) {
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
            std::this_thread::sleep_for(timeout);
            return;
    }
}

void Workbench::SelectItem(MenuItemType* item) {
    if (Connected()) StopListening(currentItem_);
    currentItem_ = item;
    if (item == nullptr || !Connected()) return;
    dispatch_.SetReceiveMode(ReceiveMode::Browsing, item, &watch_);
    StartListening(*item);
}

void Workbench::WriteValue(MenuItemType& item, TaggedValue value, bool program) {
    item.SetValue(std::move(value));
    WriteItem(link_, &item, program);
}

void Workbench::StartListening(MenuItemType& item) { tessaline::StartListening(link_, item); }

void Workbench::StopListening(MenuItemType* item) { tessaline::StopListening(link_, item); }

ReceiveCounters Workbench::Counters() const {
    return {dispatch_.TotalReceived(), dispatch_.rxQueue.Dropped(), dispatch_.errorQueue.Dropped()};
}

void Workbench::ReleaseReferences() {
    currentItem_ = nullptr;
    dispatch_.DetachFilter();
}

void Workbench::SwitchErrorReportsOff() {
    for (const DeviceEntry& device : devices_) {
        link_.SendFrame(kWorkbenchPriority, device.id, kPcNode, reg::Errors, fl::Rtr);
    }
}

void Workbench::ClearWatch() {
    for (MenuItemType* item : watch_.TakeAll()) {
        if (item->watchMode == kWatchInsert) StopListening(item);
    }
}

}  // namespace tessaline
