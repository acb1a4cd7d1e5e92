#include "app/ui/GuiUserPort.h"

#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <memory>

namespace tessaline {

// A call handed to the GUI thread. The caller's function is only borrowed: once the
// caller stops waiting it may be gone, so an abandoned call must never run.
struct GuiUserPort::PendingCall {
    enum class State { Waiting, Running, Done, Abandoned };
    const std::function<void()>* call;
    State state = State::Waiting;
};

GuiUserPort::GuiUserPort(QWidget* dialogParent) : dialogParent_(dialogParent) {}

GuiUserPort::~GuiUserPort() { BeginShutdown(); }

bool GuiUserPort::OnGuiThread() const { return QThread::currentThread() == thread(); }

void GuiUserPort::Deliver(std::function<void()> deliver) {
    if (OnGuiThread()) {
        deliver();
        return;
    }
    // The call travels through our own queue and lock; Qt's event queue, whose lock
    // the thread sanitizer cannot see, carries only the wake-up. Wake-ups to one
    // object run in the order they were posted, each takes the oldest call, and
    // those still queued when the port is destroyed are dropped with it.
    {
        std::lock_guard lock(lock_);
        deliveries_.push_back(std::move(deliver));
    }
    QMetaObject::invokeMethod(this, "RunNextDelivery", Qt::QueuedConnection);
}

void GuiUserPort::RunNextDelivery() {
    std::function<void()> deliver;
    {
        std::lock_guard lock(lock_);
        if (deliveries_.empty()) return;
        deliver = std::move(deliveries_.front());
        deliveries_.pop_front();
    }
    deliver();
}

void GuiUserPort::AddEvent(std::uint8_t status, std::uint8_t source, const std::string& text) {
    Deliver([this, status, source, message = QString::fromStdString(text)] { emit eventAdded(status, source, message); });
}

void GuiUserPort::SetStatusText(const std::string& text) {
    Deliver([this, message = QString::fromStdString(text)] { emit statusTextChanged(message); });
}

void GuiUserPort::ShowError(const std::string& text) {
    Deliver([this, message = QString::fromStdString(text)] {
        QMessageBox::critical(dialogParent_, QStringLiteral("Error"), message, QMessageBox::Ok);
    });
}

void GuiUserPort::EchoFrame(const CanFrame& frame, FrameDirection direction) {
    if (FrameMonitor* monitor = frameMonitor_.load(std::memory_order_acquire)) monitor->ShowFrame(frame, direction);
}

void GuiUserPort::RunOnGuiThread(const std::function<void()>& call) {
    if (OnGuiThread()) {
        call();
        return;
    }
    auto pending = std::make_shared<PendingCall>(PendingCall{&call});
    {
        std::lock_guard lock(lock_);
        if (shuttingDown_) return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, pending] {
            {
                std::lock_guard lock(lock_);
                if (pending->state == PendingCall::State::Abandoned) return;
                pending->state = PendingCall::State::Running;
            }
            (*pending->call)();
            {
                std::lock_guard lock(lock_);
                pending->state = PendingCall::State::Done;
            }
            callsChanged_.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(lock_);
    callsChanged_.wait(lock, [&] {
        return pending->state == PendingCall::State::Done ||
               (shuttingDown_ && pending->state == PendingCall::State::Waiting);
    });
    if (pending->state == PendingCall::State::Waiting) pending->state = PendingCall::State::Abandoned;
}

void GuiUserPort::BeginShutdown() {
    {
        std::lock_guard lock(lock_);
        shuttingDown_ = true;
    }
    callsChanged_.notify_all();
}

}  // namespace tessaline
