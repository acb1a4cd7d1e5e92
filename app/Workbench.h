// The one facade of the workbench core that windows and tools use: the shared
// lists and the bus link it owns for the whole run, the verbs that act on them,
// read-only views, and Tick(), which a window's 100 ms timer or a tool's loop
// calls to drive every timer-driven procedure. Every verb returns within a few
// milliseconds; downloads run on their worker while Tick keeps being called.
// All verbs and views belong to one thread, the GUI thread of a window.
//
// The watch worker runs from construction to destruction and reaches that thread
// through UserPort::RunOnGuiThread; the destructor waits for it, so the port must
// let such a call return (run or dropped) once the window is closing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/Clock.h"
#include "app/ErrItemType.h"
#include "app/MenuItemType.h"
#include "app/UserPort.h"
#include "app/browse/ValueEditor.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/buslink/TransferBuffer.h"
#include "app/menus/AnswerDrivenLoad.h"
#include "app/menus/AnswerDrivenRead.h"
#include "app/menus/AnswerDrivenScan.h"
#include "app/menus/CsvLoadJob.h"
#include "app/menus/DeviceTable.h"
#include "app/menus/MenuCapture.h"
#include "app/monitor/BrowserTread.h"
#include "app/monitor/BusLoadMeter.h"
#include "app/monitor/ChartModel.h"
#include "app/monitor/LogSink.h"
#include "app/monitor/LogWriter.h"
#include "app/monitor/WatchList.h"
#include "app/monitor/WatchMenu.h"
#include "app/settings/AccessLevel.h"
#include "app/tools/DataFileTransfer.h"

namespace tessaline {

// What the bus link, the receive path and the monitor have counted, taken at one
// moment: everything received, and everything that was lost on the way.
struct ReceiveCounters {
    std::uint64_t received = 0;               // frames read from the driver
    std::uint64_t rxQueueDropped = 0;         // frames RxQueue had no room for
    std::uint64_t errorQueueDropped = 0;      // error reports ErrorQueue had no room for
    std::uint64_t adapterPacketsDropped = 0;  // packets from the adapter that were no frame
    bool driverQueueOverrun = false;          // the driver said its own queue dropped frames
    std::uint64_t sendRefused = 0;            // frames the send queue refused or left unsent
    std::uint64_t samplesDropped = 0;         // chart samples beyond those waiting
    std::uint64_t logLinesDropped = 0;        // watch log lines the log writer had no room for

    // Everything lost that has a count; the driver's overrun has none.
    std::uint64_t Dropped() const {
        return rxQueueDropped + errorQueueDropped + adapterPacketsDropped + sendRefused + samplesDropped +
               logLinesDropped;
    }
};

// One row of the watch view as the grid shows it.
struct WatchRowView {
    std::string name;
    std::string value;
    std::string id;    // "deviceName:deviceId shortName"
    std::string time;  // arrival of the value shown, empty until one arrives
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
    // Words for a failed open beyond the driver's code, from the program or tool.
    void SetOpenFailureExplainer(OpenFailureExplainer explain) { link_.SetOpenFailureExplainer(std::move(explain)); }
    // Opens the adapter and starts the scan; "Connected" follows once the scan (and
    // the load of a lone device) is over. On failure the driver's text has been
    // shown, "No connection" is added and false returned. Without scan nothing is
    // sent: the bus is only listened to.
    bool Connect(bool scan = true);
    // Stops listening, empties the watch list, switches the devices' error reports
    // off and closes the adapter; adds "Disconnected". The tree stays browsable.
    // Returns once the adapter is closed, which a stalled one may take seconds.
    void Disconnect();
    // The same, but the adapter is closed behind the frames on the link's writer
    // thread: returns at once, unconnected, and Closing until the adapter is
    // closed; Tick then adds "Disconnected". Connect waits for the close.
    void BeginDisconnect();
    bool Closing() const { return link_.Closing(); }
    // Waits until a disconnect begun has closed the adapter, and adds its
    // "Disconnected": for whoever may wait, such as a closing window.
    void FinishDisconnect();
    // Forgets the loaded menus and scans the bus again.
    void RefreshMenu();

    // --- the "Devices Scan" procedure
    void StartScan() { capture_.StartScan(); }
    // Loads the chosen devices; nothing with none chosen.
    void Load(const std::vector<std::uint8_t>& ids) {
        if (!dataFile_.Running() && !AnswerDrivenRunning()) capture_.Load(ids);
    }
    // Reads every readable item once; false with no items or while busy. Browsing
    // of the current item resumes when it ends.
    bool ReadAllRegisters() { return !dataFile_.Running() && !AnswerDrivenRunning() && capture_.StartReadAll(); }
    // The 100 ms timer of every procedure; it also reports the device errors that
    // arrived since the last tick.
    void Tick();
    // For a loop without a window: returns once Tick has something to do (frames
    // the procedure waits for arrived, a download ended) or after timeout.
    void WaitForWork(std::chrono::milliseconds timeout);
    // Waits up to timeout until every frame sent so far has gone to the driver.
    bool WaitUntilSent(std::chrono::milliseconds timeout) { return link_.WaitUntilSent(timeout); }
    Phase CurrentPhase() const { return capture_.CurrentPhase(); }
    const MenuCapture& Capture() const { return capture_; }

    // --- the tools' procedures, driven by the answers rather than the timer
    // (AnswerDrivenScan.h, AnswerDrivenRead.h); Tick drives them as well, and
    // WaitForWork returns as soon as they have something to do. Each returns false
    // and sends nothing while another procedure runs or unconnected.
    // Scans the bus; the devices found are not loaded.
    bool ScanByAnswers();
    // Scans the bus and loads every device found, each as soon as it has answered,
    // while the scan goes on listening for the others.
    bool ScanAndLoadByAnswers();
    // Loads the menus and error lists of ids, the devices side by side; the result
    // is in place as the window's load leaves it (Capture()) once it ends.
    bool LoadByAnswers(const std::vector<std::uint8_t>& ids);
    // Reads items once; browsing of the current item resumes when it ends.
    bool ReadByAnswers(const std::vector<MenuItemType*>& items);
    const AnswerDrivenScan& AnswerScan() const { return answerScan_; }
    const AnswerDrivenRead& AnswerRead() const { return answerRead_; }
    bool AnswerDrivenRunning() const {
        return answerScan_.Running() || answerLoad_.Running() || answerRead_.Running();
    }

    // "Offline: Load CSV", while disconnected: every reference to the loaded records
    // is dropped, they are released, and the file is read on a worker; Tick puts the
    // rows read in their place when it ends. false while connected or loading.
    bool StartLoadOffline(const std::string& path);
    // Thousandths of the file read while a load runs; none otherwise.
    std::optional<int> OfflineLoadPerMille() const;
    // How the last load ended, once Tick has put its rows in place; given once.
    std::optional<CsvLoadResult> TakeOfflineLoadResult() { return std::exchange(offlineResult_, std::nullopt); }

    // --- registers
    // Makes item the current item: listening moves from the previous one to it and
    // browsing follows it while connected. nullptr clears it.
    void SelectItem(MenuItemType* item);
    MenuItemType* CurrentItem() const { return currentItem_; }
    // Makes the text the user entered the item's value, as EntryFromEditor reads
    // and limits it, and sends it; program also keeps it in the device's nonvolatile
    // memory. A value equal to the item's is sent only with program or SameValue::Send.
    // Returns what became of the text: the value written, the value kept, or that
    // the text gives none (nothing changed). Nothing is sent while disconnected.
    enum class SameValue { Skip, Send };
    EditorEntry WriteValue(const MenuItemType& item, std::string_view text, bool program,
                           SameValue same = SameValue::Skip);
    // One step of the spin button or the wheel, written; the value written, or
    // nothing for an item that has no steps from its value.
    std::optional<TaggedValue> StepValue(const MenuItemType& item, int delta);
    void StartListening(MenuItemType& item);
    void StopListening(MenuItemType* item);

    // --- watch view, watch log, chart and device errors
    // Adds the item of the selected tree node (nullptr: none selected, or a device
    // node) as the last row, in mode kWatchInsert, kWatchListen or kWatchPoll. Refused
    // with an error box when 8 rows exist or the node is a menu (it has children, or
    // its item is a group header); false then, and when there is no item or the view
    // is not active.
    bool AddWatch(std::uint8_t mode, MenuItemType* item, bool nodeHasChildren);
    // The same for an item of the ItemList found some other way (a tool's arguments).
    bool AddWatchItem(std::uint8_t mode, MenuItemType& item);
    // row: the grid's row, 1 for the first entry. Nothing for a row without an entry.
    void DeleteWatch(int row);
    // "Selected to Chart": the row changes places with row 1, which the chart follows.
    void MoveToTop(int row);
    // The "Show" check mark; unchecking ends logging and empties the watch list.
    void ShowWatch(bool checked);
    WatchMenuState WatchMenu() const { return UpdateWatchMenu(Connected(), watchShown_, watch_.Size()); }
    // The grid's rows as last drawn and updated; empty while the view is not shown.
    const std::vector<WatchRowView>& WatchRows() const { return watchRows_; }
    // Raised whenever rows are added, removed or moved, so the grid drops its selection.
    std::uint64_t WatchRowsVersion() const { return watchRowsVersion_; }
    // Removes the rows of items that level does not show, from the last to the first.
    void DeleteHiddenWatchRows(AccessLevel level);
    // "Log to file": creates path anew; false (the reason shown) when it cannot.
    bool StartLog(const std::string& path);
    // Logging into sink instead of a file.
    void StartLog(std::unique_ptr<LogSink> sink);
    void StopLog();
    bool Logging() const;
    // The first log line that could not be written since StartLog, with the reason;
    // still there after StopLog.
    // Waits up to LogWriter::kFinalFlush for the lines posted so far to be written:
    // for whoever ends logging, not for the GUI thread.
    std::optional<std::string> LogWriteFailure();
    // For a tool that prints every value rather than the rows: while kept, each value
    // that arrives for a row waits to be taken, up to WatchArrivals::kCapacity.
    void KeepWatchArrivals(bool keep);
    std::vector<WatchArrival> TakeWatchArrivals();
    // Values that arrived while that many were waiting, since the run began.
    std::uint64_t WatchArrivalsDropped() const;
    // Records per minute, 0 for no limit.
    void SetMaxLogRate(int recordsPerMinute);
    int MaxLogRate() const;
    // The value text of the current item that arrived since the last call, if any;
    // the value editor decides whether to show it.
    std::optional<std::string> TakeEditText() { return std::exchange(editText_, std::nullopt); }
    // " CAN load:Nmsg/sec", for the status bar's second panel.
    std::string BusLoadText() const { return busLoad_.Text(); }
    // The chart window's data, and what its controls ask of it.
    const ChartModel& Chart() const { return chart_; }
    void ControlChart(const ChartControl& control) { chart_.Apply(control); }
    // Samples reach the chart only while it is visible; showing it sets it up.
    void SetChartVisible(bool visible);
    bool ChartVisible() const { return chartVisible_; }
    // Sets the chart up for row 1 while the chart is visible, the view shown and a row exists.
    void ChartSetup();
    // Adds a listener called on this thread after each update of the rows, the edit
    // text, the bus load or the chart, so that the windows showing them redraw at once.
    // A listener that goes before the workbench removes itself with the returned id.
    using ListenerId = std::uint64_t;
    ListenerId OnMonitorUpdate(std::function<void()> listener);
    void RemoveMonitorListener(ListenerId id);
    // The "Errors" menu.
    void TurnOnErrorReports();
    void ShowActiveErrors();
    void ListAllErrors();

    // --- tools
    // "Get data file" and "Set data file", driven by Tick; false while disconnected,
    // while another procedure runs, or for a block that fails its check (shown).
    bool GetDataFile(std::uint8_t device);
    bool SetDataFile(std::uint8_t device, TransferBuffer block);
    const DataFileTransfer& DataFile() const { return dataFile_; }
    // The block of the last transfer.
    const TransferBuffer& TransferBlock() const { return buffer_; }
    // The ID programmer's commands on device: the refusal text (nothing sent), or
    // nothing once the frame went out and its event row was added.
    std::optional<std::string> ProgramNodeAddress(std::uint8_t device, std::string_view typedId);
    std::optional<std::string> ProgramName(std::uint8_t device, std::string_view typedName);
    // Error reports of device that Tick has handled so far, so a tool can tell when
    // every device has reported.
    std::uint32_t ErrorReportCount(std::uint8_t device) const { return errorReportCount_[device & 0x3F]; }

    // --- "Save to CSV": every record as it holds now, under the clock's date.
    // Writes path in one step; the system's error text on failure.
    std::optional<std::string> SaveCsv(const std::string& path) const;
    // The same file's text, for a tool that prints it.
    std::string CsvFileText() const;

    // --- views
    const DeviceTable& Devices() const { return devices_; }
    const ItemList& Items() const { return items_; }
    const ErrorItemList& Errors() const { return errors_; }
    // Raised whenever the ItemList is replaced.
    std::uint64_t ItemsVersion() const { return capture_.ItemsVersion(); }
    // Counted since the last Connect; the driver's overrun as the watch worker last
    // asked it, since the link was made.
    ReceiveCounters Counters() const;
    UserPort& User() const { return user_; }

private:
    // The tools' scan and load, each as far as its frames have come.
    void PollScanAndLoad();
    void ReleaseReferences();
    // Drops every reference to the records and stops browsing; the records are
    // given to whoever frees them (a temporary that is not kept frees them at once).
    ItemList ReleaseItems();
    void SwitchErrorReportsOff();
    void ClearWatch();
    void RedrawWatchRows();
    void NotifyMonitorListeners();
    void GuiUpdate(std::optional<std::string> editText);
    void ReportDeviceErrors();
    bool Idle() const;
    // The counts since the workbench was made, which Counters measures from Connect.
    ReceiveCounters CountedSinceStart() const;

    UserPort& user_;
    Clock& clock_;
    ReceiveDispatch dispatch_;
    TransferBuffer buffer_;
    DeviceTable devices_;
    ItemList items_;
    ErrorItemList errors_;
    // Before the watch list, whose log posts to it until the list goes.
    LogWriter logWriter_;
    WatchList watch_;
    MenuItemType* currentItem_ = nullptr;
    // After the records it may look at, before what uses it: its destructor closes
    // the connection while those records still exist.
    BusLink link_;
    // Last: their running transfers are stopped before the link goes.
    MenuCapture capture_;
    DataFileTransfer dataFile_;
    AnswerDrivenScan answerScan_;
    AnswerDrivenRead answerRead_;
    AnswerDrivenLoad answerLoad_;
    bool announceConnected_ = false;
    bool announceDisconnected_ = false;
    ReceiveCounters countedBeforeConnect_;
    Phase lastPhase_ = Phase::Hidden;

    // The watch view's side on this thread.
    bool watchShown_ = false;
    bool chartVisible_ = false;
    std::vector<WatchRowView> watchRows_;
    std::uint64_t watchRowsVersion_ = 0;
    std::optional<std::string> editText_;
    BusLoadMeter busLoad_;
    ChartModel chart_;
    Clock::TimePoint watchStart_{};
    std::vector<std::pair<ListenerId, std::function<void()>>> monitorListeners_;
    ListenerId nextListenerId_ = 0;
    // Device error reports the worker handed over, for Tick: a window's timer and a
    // tool's loop both run it on the thread that owns the device and error tables,
    // whatever their user port does with RunOnGuiThread.
    ucan::Mutex errorInboxLock_;
    std::vector<DeviceErrorReport> errorInbox_ GUARDED_BY(errorInboxLock_);
    std::array<std::uint32_t, 64> errorReportCount_{};
    // Last: stopped before anything it works on goes.
    BrowserTread worker_;
    std::unique_ptr<CsvLoadJob> offlineLoad_;
    std::optional<CsvLoadResult> offlineResult_;
};

}  // namespace tessaline
