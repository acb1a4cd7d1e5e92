// The Workbench's watch view, watch log, chart and device error verbs, and the GUI
// side of the watch worker's updates.
#include <algorithm>
#include <cstdio>

#include "app/Workbench.h"
#include "app/menus/RegisterAccess.h"
#include "app/menus/ValueText.h"
#include "app/monitor/DeviceErrors.h"

namespace tessaline {

namespace {

constexpr const char* kWatchFullText = "Maximum 8 registers can be watched at a time!";
constexpr const char* kMenuItemText = "This is menu item. You can not watch it.";

std::string WatchIdText(const MenuItemType& item) {
    return item.deviceName + ":" + std::to_string(item.deviceId) + " " + item.shortName;
}

}  // namespace

// Checks run in order: inactive watch menu, full list, a node with children, then a null item, and
// each returns false. Only the full list and the node with children tell the user. Anything else
// goes to AddWatchItem, which checks the menu and the capacity again.
bool Workbench::AddWatch(std::uint8_t mode, MenuItemType* item, bool nodeHasChildren) {
    if (!WatchMenu().active) return false;
    if (watch_.Size() >= WatchList::kCapacity) {
        user_.ShowError(kWatchFullText);
        return false;
    }
    if (nodeHasChildren) {
        user_.ShowError(kMenuItemText);
        return false;
    }
    if (item == nullptr) return false;
    return AddWatchItem(mode, *item);
}

bool Workbench::AddWatchItem(std::uint8_t mode, MenuItemType& record) {
    if (!WatchMenu().active) return false;
    if (watch_.Size() >= WatchList::kCapacity) {
        user_.ShowError(kWatchFullText);
        return false;
    }
    MenuItemType* item = &record;
    if (item->IsGroupHeader()) {
        user_.ShowError(kMenuItemText);
        return false;
    }
    if (!watch_.Add(item, mode)) return false;
    const bool first = watch_.Size() == 1;
    // The chart is set up only when the list goes from empty to one row in kWatchInsert mode.
    // Every add that succeeds restarts the clock that chart times count from.
    if (first && mode == kWatchInsert) ChartSetup();
    if (mode == kWatchInsert) StartListening(*item);
    watchStart_ = clock_.Now();
    RedrawWatchRows();
    return true;
}

void Workbench::DeleteWatch(int row) {
    std::optional<WatchRow> removed;
    bool firstRemoved = false;
    watch_.Locked([&](WatchList::Guarded& g) {
        // Rows are numbered from 1, and a number outside 1..size changes nothing. StopListening,
        // the redraw and the chart setup run after the lock is let go.
        if (row < 1 || static_cast<std::size_t>(row) > g.rows.size()) return;
        const auto at = g.rows.begin() + (row - 1);
        removed = std::move(*at);
        g.rows.erase(at);
        // Samples waiting for the chart are the removed row's values.
        if (row == 1) g.samples.clear();
        firstRemoved = row == 1 && !g.rows.empty();
    });
    if (!removed) return;
    if (removed->listening) StopListening(removed->item);
    RedrawWatchRows();
    // The chart plots row 1, so it is set up again for the row that moved up. When the list is now
    // empty it is not.
    if (firstRemoved) ChartSetup();
}

void Workbench::DeleteHiddenWatchRows(AccessLevel level) {
    const auto hidden = watch_.Locked([level](const WatchList::Guarded& g) {
        std::vector<int> rows;
        for (std::size_t i = 0; i < g.rows.size(); ++i) {
            if (!IsVisibleAt(g.rows[i].item->rights, level)) rows.push_back(static_cast<int>(i) + 1);
        }
        return rows;
    });
    // Deleting from the highest row down keeps the numbers still to delete valid. With rows 2 and
    // 4 hidden, deleting 2 first would shift 4 to 3 and remove the wrong row.
    for (auto row = hidden.rbegin(); row != hidden.rend(); ++row) DeleteWatch(*row);
}

void Workbench::MoveToTop(int row) {
    const bool moved = watch_.Locked([&](WatchList::Guarded& g) {
        // Row 1 and rows outside the list do nothing, so neither the grid nor the chart changes.
        if (row <= 1 || static_cast<std::size_t>(row) > g.rows.size()) return false;
        // This is a swap, not a rotation: with rows A B C, MoveToTop(3) gives C B A.
        std::swap(g.rows[0], g.rows[static_cast<std::size_t>(row - 1)]);
        // Samples waiting for the chart belong to the row that leaves the top.
        g.samples.clear();
        return true;
    });
    if (!moved) return;
    RedrawWatchRows();
    ChartSetup();
}

void Workbench::ShowWatch(bool checked) {
    watchShown_ = checked;
    if (!checked) {
        // The rows go before the log closes, so every value that reached a row
        // while logging reached the log as well.
        ClearWatch();
        StopLog();
    }
    // While the view is hidden, the redraw leaves the grid with no rows.
    RedrawWatchRows();
}

void Workbench::ClearWatch() {
    // TakeAll leaves the list empty, and each row that was listening stops listening.
    for (const WatchRow& row : watch_.TakeAll()) {
        if (row.listening) StopListening(row.item);
    }
    RedrawWatchRows();
}

// The grid's watch view drawn anew: every cell from the records, no times yet.
void Workbench::RedrawWatchRows() {
    // The rows are built from scratch on each call, and the version goes up even when the view is
    // hidden, so it counts every redraw.
    watchRows_.clear();
    ++watchRowsVersion_;
    if (watchShown_) {
        watch_.Locked([&](const WatchList::Guarded& g) {
            for (const WatchRow& row : g.rows) {
                const MenuItemType& item = *row.item;
                // A value never received shows nothing rather than a made-up 0.
                std::string value = item.ValueKnown() ? ValueText(item, item.Value()) : std::string{};
                // The time cell stays empty until GuiUpdate moves a received time in.
                watchRows_.push_back({item.name, std::move(value), WatchIdText(item), {}});
            }
        });
    }
    NotifyMonitorListeners();
}

Workbench::ListenerId Workbench::OnMonitorUpdate(std::function<void()> listener) {
    // The id comes from a counter incremented before use, so each registration gets a new one for
    // RemoveMonitorListener. An unknown id there removes nothing.
    monitorListeners_.emplace_back(++nextListenerId_, std::move(listener));
    return nextListenerId_;
}

void Workbench::RemoveMonitorListener(ListenerId id) {
    std::erase_if(monitorListeners_, [id](const auto& entry) { return entry.first == id; });
}

void Workbench::NotifyMonitorListeners() {
    // Listeners run in the order they were added, on the calling thread.
    for (const auto& [id, listener] : monitorListeners_) listener();
}

bool Workbench::StartLog(const std::string& path) {
    std::string failure;
    auto file = CreateLogFile(path, failure);
    // CreateLogFile fills failure when it gives no file, and that text is shown without starting a
    // log.
    if (!file) {
        user_.ShowError(failure);
        return false;
    }
    StartLog(std::move(file));
    return true;
}

void Workbench::StartLog(std::unique_ptr<LogSink> sink) {
    watch_.Locked([&](WatchList::Guarded& g) {
        g.log.Start(logWriter_, std::move(sink));
        // Every row's log field is reset under the same lock as the start, so no row keeps a log
        // value from before this log began.
        for (WatchRow& row : g.rows) row.logField = kNoLogValue;
    });
}

void Workbench::StopLog() {
    watch_.Locked([](WatchList::Guarded& g) { g.log.Stop(); });
}

bool Workbench::Logging() const {
    return watch_.Locked([](const WatchList::Guarded& g) { return g.log.Active(); });
}

std::optional<std::string> Workbench::LogWriteFailure() {
    // A writer that has not caught up within the wait counts as a failure of its own. Otherwise
    // whatever WriteFailure reports is returned.
    if (!logWriter_.WaitUntilWritten(LogWriter::kFinalFlush)) {
        return std::string("Cannot write the watch log: its last lines were not written within 2 s");
    }
    return logWriter_.WriteFailure();
}

void Workbench::KeepWatchArrivals(bool keep) {
    watch_.Locked([&](WatchList::Guarded& g) { g.arrivals.Want(keep); });
}

std::vector<WatchArrival> Workbench::TakeWatchArrivals() {
    return watch_.Locked([](WatchList::Guarded& g) { return g.arrivals.TakeAll(); });
}

std::uint64_t Workbench::WatchArrivalsDropped() const {
    return watch_.Locked([](const WatchList::Guarded& g) { return g.arrivals.Dropped(); });
}

void Workbench::SetMaxLogRate(int recordsPerMinute) {
    watch_.Locked([&](WatchList::Guarded& g) { g.log.SetMaxRate(recordsPerMinute); });
}

int Workbench::MaxLogRate() const {
    return watch_.Locked([](const WatchList::Guarded& g) { return g.log.MaxRate(); });
}

void Workbench::SetChartVisible(bool visible) {
    chartVisible_ = visible;
    if (visible) ChartSetup();
}

void Workbench::ChartSetup() {
    // Nothing is set up while the chart or the watch view is hidden. SetChartVisible sets it up
    // once the chart is shown.
    if (!chartVisible_ || !watchShown_) return;
    // The GUI thread is the only one that changes the rows, so row 1 stays what it
    // is after the lock is let go.
    MenuItemType* first = watch_.Locked(
        [](const WatchList::Guarded& g) { return g.rows.empty() ? nullptr : g.rows.front().item; });
    if (first == nullptr) return;
    // The axis comes from row 1's item, with the whole item list passed alongside.
    chart_.SetAxis(ChartSetupFor(*first, items_));
    NotifyMonitorListeners();
}

// GUI updates A and B, on this thread while the worker waits.
void Workbench::GuiUpdate(std::optional<std::string> editText) {
    // The receive count is handed over as a callback rather than read here.
    busLoad_.Update(clock_.Now(), [this] { return dispatch_.TakeRxCount(); });
    // Without new text, the stored edit text stays as it was.
    if (editText) editText_ = std::move(editText);

    std::vector<double> samples;
    watch_.Locked([&](WatchList::Guarded& g) {
        for (std::size_t i = 0; i < g.rows.size(); ++i) {
            WatchRow& row = g.rows[i];
            // An empty value text means nothing new arrived for that row since the last update, so
            // its cell keeps what it shows.
            if (row.valueText.empty()) continue;
            // watchRows_ is empty while the view is hidden, so values are then dropped. Either way
            // they are cleared, so each one is shown at most once.
            if (i < watchRows_.size()) {
                watchRows_[i].value = std::move(row.valueText);
                watchRows_[i].time = std::move(row.timeText);
            }
            row.valueText.clear();
            row.timeText.clear();
        }
        // Samples are taken only while the chart is visible. Otherwise they are left in the list.
        if (chartVisible_) samples.swap(g.samples);
    });
    // Every sample of one update gets the same time, in seconds since the last add. Samples
    // handled 12.5 s after AddWatchItem all plot at x = 12.5.
    const double sinceStart = std::chrono::duration<double>(clock_.Now() - watchStart_).count();
    for (const double y : samples) chart_.AddSample(y, sinceStart);
    NotifyMonitorListeners();
}

void Workbench::ReportDeviceErrors() {
    std::vector<DeviceErrorReport> reports;
    {
        ucan::MutexLock lock(errorInboxLock_);
        // Swapping the inbox out lets the lock go before the reports are handled, so whoever fills
        // it does not wait on DeviceErrorUpdate.
        reports.swap(errorInbox_);
    }
    for (const DeviceErrorReport& report : reports) {
        DeviceErrorUpdate(devices_, errors_, user_, report.mask, report.device);
        // The device number is cut to its low six bits before it indexes the counts.
        ++errorReportCount_[report.device & 0x3F];
    }
}

void Workbench::TurnOnErrorReports() { tessaline::TurnOnErrorReports(link_, devices_); }

void Workbench::ShowActiveErrors() { tessaline::ShowActiveErrors(devices_, errors_, user_); }

void Workbench::ListAllErrors() { tessaline::ListAllErrors(errors_, user_); }

}  // namespace tessaline
