// The watch worker: takes the frames that browsing queues and decodes them into the
// current item and the watched rows, feeds the chart's samples and the watch log,
// polls the rows in poll mode, hands device error reports over and, at most every
// 100 ms, the new texts to the GUI thread, and shows bus status changes.
//
// It never waits for the GUI thread while holding a lock. Started at construction,
// stopped by Stop or the destructor within one pass of its loop.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "annotated_mutex.h"
#include "app/Clock.h"
#include "app/MenuItemType.h"
#include "app/UserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/monitor/WatchList.h"

namespace tessaline {

struct DeviceErrorReport {
    std::uint16_t mask = 0;
    std::uint8_t device = 0;
};

class BrowserTread {
public:
    static constexpr std::chrono::milliseconds kWait{20};
    static constexpr std::chrono::milliseconds kGuiInterval{100};
    static constexpr std::chrono::milliseconds kPollInterval{200};

    struct Shared {
        UserPort& user;
        ReceiveDispatch& dispatch;
        BusLink& link;
        WatchList& watch;
        Clock& clock;
    };

    struct GuiCalls {
        // The GUI updates, run on the GUI thread through UserPort::RunOnGuiThread: the
        // newest value text of the current item when one arrived since the last
        // update; the rest is in the watch list.
        std::function<void(std::optional<std::string> editText)> update;
        // Hands device error reports over, in arrival order, on the worker's thread:
        // the receiver keeps them for the GUI thread and must not wait for it.
        std::function<void(std::vector<DeviceErrorReport> reports)> handOverErrors;
    };

    BrowserTread(Shared shared, GuiCalls gui);
    ~BrowserTread() { Stop(); }
    BrowserTread(const BrowserTread&) = delete;
    BrowserTread& operator=(const BrowserTread&) = delete;

    // Waits for the running pass to end. The user port must let a RunOnGuiThread
    // call of the worker return (run or dropped) while the caller waits here.
    void Stop();

    // When it returns, the worker no longer uses the previous current item, and no
    // value text of it reaches the GUI update any more: the edit box shows only
    // answers of the item that is current when they are matched and handed over.
    void SetCurrentItem(MenuItemType* item) EXCLUDES(recordsLock_);
    // Blocks until a running pass has let go of every record it took from the watch
    // list or the current item, so they may be released.
    void WaitForRecords() EXCLUDES(recordsLock_) { ucan::MutexLock lock(recordsLock_); }

    // Passes of the loop so far.
    std::uint64_t Passes() const { return passes_.load(std::memory_order_acquire); }

private:
    void Run();
    void Pass();
    void HandOverErrorReports();
    void Browse() EXCLUDES(recordsLock_);
    void MatchFrame(const CanFrame& frame) REQUIRES(recordsLock_);
    void Poll();
    // Asks the driver about its receive queue once per GUI interval, so that the
    // GUI thread never has to.
    void CheckDriverQueue();

    Shared s_;
    GuiCalls gui_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> passes_{0};
    // Held while a pass matches frames against the current item and the rows, so
    // that SetCurrentItem and WaitForRecords know when it has let go of a record.
    // Taken before the watch list's lock; nothing is sent while it is held.
    ucan::Mutex recordsLock_;
    MenuItemType* current_ GUARDED_BY(recordsLock_) = nullptr;
    // Counts the changes of the current item; written under recordsLock_ by the GUI
    // thread, which alone compares it without the lock.
    std::atomic<std::uint64_t> selection_{0};
    // The worker's own.
    struct PendingEdit {
        std::uint64_t selection;  // the current item's, when its answer was matched
        std::string text;
    };
    std::optional<PendingEdit> pendingEdit_;
    std::optional<Clock::TimePoint> lastGuiUpdate_;
    std::optional<Clock::TimePoint> lastQueueCheck_;
    std::thread thread_;
};

}  // namespace tessaline
