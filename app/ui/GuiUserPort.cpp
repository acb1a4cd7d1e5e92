#include "app/ui/GuiUserPort.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QWidget>

namespace tessaline {
namespace {

// Posted events rather than queued method calls: posting asks nothing of the
// posting thread, while a method call makes Qt adopt every worker and driver
// thread that reports, and keep its data after the thread is gone.
QEvent::Type DeliveryWakeUp() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

QEvent::Type CallsWakeUp() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

GuiUserPort::GuiUserPort(QWidget* dialogParent)
    : dialogParent_(dialogParent),
      calls_([this] { QCoreApplication::postEvent(this, new QEvent(CallsWakeUp())); }) {}

GuiUserPort::~GuiUserPort() { BeginShutdown(); }

bool GuiUserPort::event(QEvent* event) {
    if (event->type() == DeliveryWakeUp()) {
        RunNextDelivery();
        return true;
    }
    if (event->type() == CallsWakeUp()) {
        calls_.RunWaiting();
        return true;
    }
    return QObject::event(event);
}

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
    QCoreApplication::postEvent(this, new QEvent(DeliveryWakeUp()));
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

void GuiUserPort::BeginShutdown() { calls_.ShutDown(); }

}  // namespace tessaline
