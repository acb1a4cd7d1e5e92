// The one facade of the workbench core that windows and tools use: the shared
// lists and the bus link it owns for the whole run, the verbs that act on them,
// read-only views, and Tick(), which a window's 100 ms timer or a tool's loop
// calls to drive every timer-driven procedure. Every verb returns within a few
// milliseconds; downloads run on their worker while Tick keeps being called.
// All verbs and views belong to one thread, the GUI thread of a window.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "app/Clock.h"
#include "app/ErrItemType.h"
#include "app/MenuItemType.h"
#include "app/UserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/buslink/TransferBuffer.h"
#include "app/menus/CsvReader.h"
#include "app/menus/DeviceTable.h"
#include "app/menus/MenuCapture.h"
#include "app/monitor/WatchList.h"

namespace tessaline {

// What the receive path has counted, taken at one moment.
struct ReceiveCounters {
    std::uint64_t received = 0;           // frames read from the driver
    std::uint64_t rxQueueDropped = 0;     // frames RxQueue had no room for
    std::uint64_t errorQueueDropped = 0;  // error reports ErrorQueue had no room for

    std::uint64_t Dropped() const { return rxQueueDropped + errorQueueDropped; }
};

class Workbench {
public:
    using Phase = MenuCapture::Phase;

    // driverDirectory: where the driver libraries lie, normally the program's folder.
    Workbench(UserPort& user, std::string driverDirectory, Clock& clock = SystemClock());
    ~Workbench();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    // --- connection
    void SetConnectionType(int type) { link_.SetConnectionType(type); }
    int ConnectionType() const { return link_.ConnectionType(); }
    bool Connected() const { return link_.BusConnected(); }
    // Opens the adapter and starts the scan; "Connected" follows once the scan (and
    // the load of a lone device) is over. On failure the driver's text has been
    // shown, "No connection" is added and false returned.
    bool Connect();
    // Stops listening, empties the watch list, switches the devices' error reports
    // off and closes the adapter; adds "Disconnected". The tree stays browsable.
    void Disconnect();
    // Forgets the loaded menus and scans the bus again.
    void RefreshMenu();

    // --- the "Devices Scan" procedure
    void StartScan() { capture_.StartScan(); }
    // Loads the chosen devices; nothing with none chosen.
    void Load(const std::vector<std::uint8_t>& ids) { capture_.Load(ids); }
    // Reads every readable item once; false with no items or while busy. Browsing
    // of the current item resumes when it ends.
    bool ReadAllRegisters() { return capture_.StartReadAll(); }
    // The 100 ms timer of every procedure.
    void Tick();
    // For a loop without a window: returns once Tick has something to do (frames
    // the procedure waits for arrived, a download ended) or after timeout.
    void WaitForWork(std::chrono::milliseconds timeout);
    Phase CurrentPhase() const { return capture_.CurrentPhase(); }
    const MenuCapture& Capture() const { return capture_; }

    // "Offline: Load CSV", while disconnected: the file's rows replace the loaded
    // records, after every reference to those is dropped.
    CsvLoadResult LoadOffline(const std::string& path);

    // --- registers
    // Makes item the current item: listening moves from the previous one to it and
    // browsing follows it while connected. nullptr clears it.
    void SelectItem(MenuItemType* item);
    MenuItemType* CurrentItem() const { return currentItem_; }
    // Gives item a value and sends it; program also keeps it in the device's
    // nonvolatile memory. Nothing is sent while disconnected.
    void WriteValue(MenuItemType& item, TaggedValue value, bool program);
    void StartListening(MenuItemType& item);
    void StopListening(MenuItemType* item);

    // --- views
    const DeviceTable& Devices() const { return devices_; }
    const ItemList& Items() const { return items_; }
    // For the window's tree, which numbers the records (treeIndex); the list itself
    // stays the facade's.
    ItemList& ItemsForTree() { return items_; }
    const ErrorItemList& Errors() const { return errors_; }
    // Raised whenever the ItemList is replaced.
    std::uint64_t ItemsVersion() const { return capture_.ItemsVersion(); }
    ReceiveCounters Counters() const;
    UserPort& User() const { return user_; }

private:
    void ReleaseReferences();
    void SwitchErrorReportsOff();
    void ClearWatch();

    UserPort& user_;
    ReceiveDispatch dispatch_;
    TransferBuffer buffer_;
    DeviceTable devices_;
    ItemList items_;
    ErrorItemList errors_;
    WatchList watch_;
    MenuItemType* currentItem_ = nullptr;
    // After the records it may look at, before what uses it: its destructor closes
    // the connection while those records still exist.
    BusLink link_;
    // Last: its running download is stopped before the link goes.
    MenuCapture capture_;
    bool announceConnected_ = false;
    Phase lastPhase_ = Phase::Hidden;
};

}  // namespace tessaline
