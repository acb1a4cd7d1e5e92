// SIGINT and SIGTERM close a window as the user closing it would, so that its close
// steps (disconnect, settings) run. The handler only writes a byte into a pipe; the
// window closes when the event loop reads it. The window's property kClosingOnSignal
// is set first: nobody may be there to answer a message box.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace tessaline {

inline constexpr const char* kClosingOnSignal = "closingOnSignal";

class QuitOnSignals : public QObject {
    Q_OBJECT

public:
    // One per process. window is closed on a signal.
    explicit QuitOnSignals(QWidget* window);
    ~QuitOnSignals() override;

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace tessaline
