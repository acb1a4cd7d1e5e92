// The user port of the windows. Whatever thread reports, the report reaches the
// GUI thread as a queued call, in the order that thread made its reports; reports
// from the GUI thread itself take effect at once. Frame echoes are the exception:
// every frame on the bus passes here, so they go straight to the frame monitor on
// the reporting thread, which must keep its own work short.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "app/GuiCallQueue.h"
#include "app/UserPort.h"

class QWidget;

namespace tessaline {

// Takes the echo of every frame sent and received, on whatever thread handles it.
class FrameMonitor {
public:
    virtual ~FrameMonitor() = default;
    virtual void ShowFrame(const CanFrame& frame, FrameDirection direction) = 0;
};

class GuiUserPort final : public QObject, public UserPort {
    Q_OBJECT

public:
    // Belongs to the thread that creates it, which must be the GUI thread. Error
    // boxes are shown over dialogParent (may be null).
    explicit GuiUserPort(QWidget* dialogParent = nullptr);
    ~GuiUserPort() override;

    void AddEvent(std::uint8_t status, std::uint8_t source, const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    // A modal error box with a single OK button.
    void ShowError(const std::string& text) override;
    // Hands the frame to the frame monitor at once; nothing without one.
    void EchoFrame(const CanFrame& frame, FrameDirection direction) override;
    // monitor must outlive every report, or be replaced by null first.
    void SetFrameMonitor(FrameMonitor* monitor) { frameMonitor_.store(monitor, std::memory_order_release); }

    // Runs call on the GUI thread and waits for it; on the GUI thread it runs at once.
    // Once shutdown has begun, a call that has not started yet is dropped and the
    // wait returns, so a worker never holds up a closing window.
    void RunOnGuiThread(const std::function<void()>& call) override { calls_.Run(call); }

    // The window is closing: releases every worker waiting in RunOnGuiThread, now
    // and later. Called before the window waits for its workers to end.
    void BeginShutdown();

signals:
    // Emitted on the GUI thread only.
    void eventAdded(quint8 status, quint8 source, const QString& text);
    void statusTextChanged(const QString& text);

private:
    bool OnGuiThread() const { return std::this_thread::get_id() == guiThread_; }
    // Runs deliver now on the GUI thread, or queues it there.
    void Deliver(std::function<void()> deliver);
    // Runs the oldest delivery; one wake-up is posted per delivery.
    void RunNextDelivery();
    // The wake-ups: a delivery, or calls waiting in RunOnGuiThread.
    bool event(QEvent* event) override;

    const std::thread::id guiThread_ = std::this_thread::get_id();

    QPointer<QWidget> dialogParent_;
    std::mutex lock_;
    std::deque<std::function<void()>> deliveries_;  // under lock_
    // The calls travel through this queue and its lock; Qt's event queue, whose lock
    // the thread sanitizer cannot see, carries only the wake-up.
    GuiCallQueue calls_;
    std::atomic<FrameMonitor*> frameMonitor_{nullptr};
};

}  // namespace tessaline

