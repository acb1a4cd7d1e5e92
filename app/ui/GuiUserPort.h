// The user port of the windows. Whatever thread reports, the report reaches the
// GUI thread as a queued call, in the order that thread made its reports; reports
// from the GUI thread itself take effect at once.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "app/UserPort.h"

class QWidget;

namespace tessaline {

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
    void EchoFrame(const CanFrame& frame, FrameDirection direction) override;

    // Runs call on the GUI thread and waits for it; on the GUI thread it runs at once.
    // Once shutdown has begun, a call that has not started yet is dropped and the
    // wait returns, so a worker never holds up a closing window.
    void RunOnGuiThread(const std::function<void()>& call) override;

    // The window is closing: releases every worker waiting in RunOnGuiThread, now
    // and later. Called before the window waits for its workers to end.
    void BeginShutdown();

signals:
    // Emitted on the GUI thread only.
    void eventAdded(quint8 status, quint8 source, const QString& text);
    void statusTextChanged(const QString& text);
    void frameEchoed(const CanFrame& frame, tessaline::FrameDirection direction);

private:
    struct PendingCall;
    bool OnGuiThread() const;
    // Runs deliver now on the GUI thread, or queues it there.
    void Deliver(std::function<void()> deliver);
    // Runs the oldest delivery; one wake-up is queued per delivery.
    Q_INVOKABLE void RunNextDelivery();

    QPointer<QWidget> dialogParent_;
    std::mutex lock_;
    std::deque<std::function<void()>> deliveries_;  // under lock_
    std::condition_variable callsChanged_;
    bool shuttingDown_ = false;
};

}  // namespace tessaline

Q_DECLARE_METATYPE(CanFrame)
Q_DECLARE_METATYPE(tessaline::FrameDirection)
