/*
 * Runs a worker thread, started in the constructor, that repeats passes until Stop. Each pass
 * waits briefly for frames, hands device error reports to the GUI, and, while browsing, matches
 * received frames against the current item and the watch rows. It then re-requests watch rows due
 * for polling and checks the driver queue now and then. current_ and pendingEdit_ are guarded by
 * recordsLock_, and the watch rows by the watch list's own lock. GUI updates go through
 * RunOnGuiThread, at most once per kGuiInterval.
 */
#include "app/monitor/BrowserTread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <utility>

#include "app/buslink/FrameId.h"
#include "app/menus/AnswerMatches.h"
#include "app/menus/RegisterAccess.h"
#include "app/menus/ValueConvert.h"
#include "app/menus/ValueText.h"
#include "app/monitor/TimeOfDay.h"

namespace tessaline {

namespace {

// WatchFields::lastTime is a time in days.
double Days(Clock::TimePoint t) { return std::chrono::duration<double, std::ratio<86400>>(t.time_since_epoch()).count(); }

}  // namespace

BrowserTread::BrowserTread(Shared shared, GuiCalls gui) : s_(shared), gui_(std::move(gui)) {
    // Started last, after s_ and gui_ are set, because Run uses them at once.
    thread_ = std::thread([this] { Run(); });
}

void BrowserTread::Stop() {
    // Run reads stop_ only between passes, so the join waits for the pass in progress; once the
    // thread has been joined, a second Stop returns at once.
    stop_.store(true);
    if (!thread_.joinable()) return;
    thread_.join();
}

void BrowserTread::SetCurrentItem(MenuItemType* item) {
    ucan::MutexLock lock(recordsLock_);
    current_ = item;
    // Bumped on every change, even to the same item, so an edit text taken for the earlier
    // selection is discarded in Browse.
    selection_.fetch_add(1, std::memory_order_relaxed);
}

void BrowserTread::Run() {
    pthread_setname_np(pthread_self(), "BrowserTread");
    // One step below normal: the GUI and the driver's receive thread come first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 1);
    while (!stop_.load()) {
        Pass();
        passes_.fetch_add(1, std::memory_order_acq_rel);
    }
}

void BrowserTread::Pass() {
    // Returns after at most kWait whether or not frames came, so polling and queue checks also run
    // on a quiet bus.
    s_.dispatch.canMsg.Wait(kWait);
    if (s_.dispatch.canStatus.TryTake()) s_.link.ShowBusStatus();
    HandOverErrorReports();
    if (s_.dispatch.Mode() == ReceiveMode::Browsing) Browse();
    Poll();
    CheckDriverQueue();
}

void BrowserTread::CheckDriverQueue() {
    const auto now = s_.clock.Now();
    // With no earlier check, the first one runs at once.
    if (lastQueueCheck_ && now - *lastQueueCheck_ <= kGuiInterval) return;
    lastQueueCheck_ = now;
    s_.link.CheckDriverQueue();
}

void BrowserTread::HandOverErrorReports() {
    std::vector<DeviceErrorReport> reports;
    s_.dispatch.errorQueue.TakeAll([&](const CanFrame& f) {
        // Bytes beyond the frame's length are not the device's: they count as 0.
        const std::uint16_t low = f.Dlc > 0 ? f.Data[0] : 0;
        const std::uint16_t high = f.Dlc > 1 ? f.Data[1] : 0;
        // Little-endian 16-bit code: data 34 12 gives 0x1234, and a frame of length 1 has a high
        // byte of 0.
        reports.push_back({static_cast<std::uint16_t>(low | high << 8), FrameSource(f)});
    });
    if (!reports.empty()) gui_.handOverErrors(std::move(reports));
}

void BrowserTread::Browse() {
    {
        ucan::MutexLock records(recordsLock_);
        // The whole batch is matched under recordsLock_, so current_ cannot change in the middle
        // of it.
        for (const CanFrame& frame : s_.dispatch.rxQueue.TakeBatch()) MatchFrame(frame);
    }

    const auto now = s_.clock.Now();
    // Frames are matched on every pass, but the GUI is updated at most once per kGuiInterval.
    if (lastGuiUpdate_ && now - *lastGuiUpdate_ <= kGuiInterval) return;
    if (stop_.load()) return;
    // Taken out, so each edit text is offered to the GUI at most once.
    std::optional<PendingEdit> pending = std::exchange(pendingEdit_, std::nullopt);
    s_.user.RunOnGuiThread([&] {
        // On the GUI thread, where the current item changes: an answer of an item that
        // was current before is not the value of the one the box now belongs to.
        std::optional<std::string> editText;
        if (pending && pending->selection == selection_.load(std::memory_order_relaxed)) {
            editText = std::move(pending->text);
        }
        gui_.update(std::move(editText));
    });
    // lastGuiUpdate_ is set only after the GUI call, which includes a call that carried no edit
    // text.
    lastGuiUpdate_ = now;
}

void BrowserTread::MatchFrame(const CanFrame& frame) {
    if (current_ != nullptr && AnswerMatches(current_, frame, kAnyNode)) {
        // Later matches in the same batch replace this text, so only the latest answer reaches the
        // box.
        pendingEdit_ = PendingEdit{selection_.load(std::memory_order_relaxed), ValueText(*current_, current_->Value())};
    }
    // The clock is read only when a row matches, and at most once per frame, so all rows this
    // frame matches share one time.
    std::optional<Clock::TimePoint> now;
    std::string timeText;
    s_.watch.Locked([&](WatchList::Guarded& g) {
        for (std::size_t i = 0; i < g.rows.size(); ++i) {
            MenuItemType& item = *g.rows[i].item;
            if (!AnswerMatches(&item, frame, kAnyNode)) continue;
            if (!now) {
                now = s_.clock.Now();
                timeText = FormatTimeOfDay(s_.clock.LocalTimeOfDay());
            }
            const TaggedValue value = item.Value();
            // Only the first row feeds samples, and only with numbers; a scale of 0 divides by 1
            // instead.
            if (i == 0 && item.displayKind != DisplayKind::Text && IsNumber(value)) {
                // Once full, further samples are counted as dropped rather than stored.
                if (g.samples.size() < WatchList::kSampleCapacity) {
                    g.samples.push_back(ToReal(value) / (item.scale == 0 ? 1 : item.scale));
                } else {
                    ++g.samplesDropped;
                }
            }
            g.rows[i].valueText = ValueText(item, value);
            // This also restarts the row's poll interval: Poll will not request it again until
            // kPollInterval after this answer.
            WatchList::Guarded::Watch(item).lastTime = Days(*now);
            // Called before the row's timeText is replaced, so g.rows still holds the previous
            // time.
            g.log.Step(g.rows, i, timeText, g.rows[i].valueText, *now);
            g.rows[i].timeText = timeText;
            g.arrivals.Add(i, timeText, g.rows[i].valueText);
        }
    });
}

void BrowserTread::Poll() {
    const double now = Days(s_.clock.Now());
    constexpr double kIntervalDays = std::chrono::duration<double, std::ratio<86400>>(kPollInterval).count();
    // Counted while the records are in the list, sent once its lock is let go: no
    // record is used after that, and nobody waits on a lock for a send.
    std::vector<ListenRequest> due;
    s_.watch.Locked([&](WatchList::Guarded& g) {
        for (WatchRow& row : g.rows) {
            WatchFields& watch = WatchList::Guarded::Watch(*row.item);
            if (watch.mode != kWatchPoll || now - watch.lastTime <= kIntervalDays) continue;
            // Set when requesting, so an unanswered row is requested again only after the next
            // interval.
            watch.lastTime = now;
            // Each poll counts one more listener in the item's requestCount; group headers and
            // device 255 send nothing.
            if (const auto request = CountListener(*row.item)) due.push_back(*request);
        }
    });
    for (const ListenRequest& request : due) SendListenRequest(s_.link, request);
}

}  // namespace tessaline
