// A UserPort that records what the core tells the user, for tests. Safe to call
// from any thread. The thread that makes the port is the test's GUI thread: a
// RunOnGuiThread call from another thread waits until that thread runs it in
// WaitFor or Pump, or is dropped once BeginShutdown has been called.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "app/GuiCallQueue.h"
#include "app/UserPort.h"

namespace tessaline::testing {

struct EventRow {
    std::uint8_t status;
    std::uint8_t source;
    std::string text;
    bool operator==(const EventRow&) const = default;
};

struct EchoedFrame {
    CanFrame frame;
    FrameDirection direction;
};

class RecordingUserPort : public UserPort {
public:
    void AddEvent(std::uint8_t status, std::uint8_t source, const std::string& text) override {
        Append([&] {
            events_.push_back({status, source, text});
            journal_.push_back("event: " + text);
        });
    }
    void SetStatusText(const std::string& text) override {
        Append([&] {
            statusTexts_.push_back(text);
            journal_.push_back("status: " + text);
        });
    }
    void ShowError(const std::string& text) override {
        Append([&] {
            errors_.push_back(text);
            journal_.push_back("error: " + text);
        });
    }
    void EchoFrame(const CanFrame& frame, FrameDirection direction) override {
        Append([&] { echoes_.push_back({frame, direction}); });
    }
    ~RecordingUserPort() override { BeginShutdown(); }

    void RunOnGuiThread(const std::function<void()>& call) override { guiCalls_.Run(call); }

    // Runs the GUI calls waiting now; on the GUI thread only.
    void Pump() { guiCalls_.RunWaiting(); }

    // Waits until a GUI call waits to be run, without running it; false on timeout.
    bool WaitForGuiCall(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        return guiCalls_.WaitForCall(timeout);
    }

    // Drops waiting GUI calls now and later, so that a worker is never held up by a
    // test that ends: call it before the workers are stopped.
    void BeginShutdown() { guiCalls_.ShutDown(); }

    std::vector<EventRow> Events() const { return Copy(events_); }
    std::vector<std::string> StatusTexts() const { return Copy(statusTexts_); }
    std::vector<std::string> Errors() const { return Copy(errors_); }
    std::vector<EchoedFrame> Echoes() const { return Copy(echoes_); }
    // Events, status texts and errors in the order they came: "event: ...", "status: ...", "error: ...".
    std::vector<std::string> Journal() const { return Copy(journal_); }

    // Waits until pred(*this) holds, or timeout, running GUI calls meanwhile; true if
    // it held. On the GUI thread, pred may also look at what those calls change.
    template <typename Pred>
    bool WaitFor(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (guiCalls_.OnOwnerThread()) guiCalls_.RunWaiting();
            std::unique_lock lock(lock_);
            if (pred(*this)) return true;
            // pred may look at state that changes without telling this port (a worker,
            // the bench, a GUI call that came meanwhile), so it is checked every few
            // milliseconds.
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline) return pred(*this);
            changed_.wait_until(lock, std::min(deadline, now + std::chrono::milliseconds(2)));
        }
    }

    // Unlocked views for use inside WaitFor predicates only.
    const std::vector<EventRow>& events() const { return events_; }
    const std::vector<std::string>& statusTexts() const { return statusTexts_; }
    const std::vector<std::string>& errors() const { return errors_; }
    const std::vector<EchoedFrame>& echoes() const { return echoes_; }

private:
    template <typename F>
    void Append(F&& f) {
        {
            std::lock_guard lock(lock_);
            f();
        }
        changed_.notify_all();
    }
    template <typename T>
    T Copy(const T& v) const {
        std::lock_guard lock(lock_);
        return v;
    }

    GuiCallQueue guiCalls_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<EventRow> events_;
    std::vector<std::string> statusTexts_;
    std::vector<std::string> errors_;
    std::vector<EchoedFrame> echoes_;
    std::vector<std::string> journal_;
};

}  // namespace tessaline::testing
