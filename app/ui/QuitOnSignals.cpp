/*
 * Routes SIGINT and SIGTERM through a self-pipe. The handler writes the signal number as a byte, a
 * socket notifier wakes the event loop, and the loop drains the pipe and closes the window.
 */
#include "app/ui/QuitOnSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

namespace tessaline {

namespace {

int pipeEnds[2] = {-1, -1};

extern "C" void WriteSignalByte(int signal) {
    const char byte = static_cast<char>(signal);
    // Only async-signal-safe calls here; a full pipe already holds a pending close.
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

}  // namespace

QuitOnSignals::QuitOnSignals(QWidget* window) : QObject(window) {
    // Non-blocking, so the handler's write never stalls and the drain loop below ends once the
    // pipe is empty. If the pipe cannot be made, no handlers are installed and the signals keep
    // their default action.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [target = QPointer<QWidget>(window)] {
        char bytes[16];
        while (::read(pipeEnds[0], bytes, sizeof bytes) > 0) {
        }
        // The window may already be gone; the QPointer is then null.
        if (!target) return;
        target->setProperty(kClosingOnSignal, true);
        target->close();
    });
    Handle(SIGINT, WriteSignalByte);
    Handle(SIGTERM, WriteSignalByte);
}

QuitOnSignals::~QuitOnSignals() {
    if (notifier_ == nullptr) return;
    // The default handlers come back before the pipe closes, so no handler writes into a closed
    // descriptor.
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

}  // namespace tessaline
