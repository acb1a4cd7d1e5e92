// The main window's status bar: the bus status, how many received frames were
// dropped once any were, the progress of a data file transfer, and the bus load.
#pragma once

#include <QStatusBar>
#include <cstdint>

class QLabel;

namespace tessaline {

class MainStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit MainStatusBar(QWidget* parent = nullptr);

    void SetBusStatus(const QString& text);
    void SetLoadText(const QString& text);
    // "dropped: N" beside the bus status while N is above 0: the picture of the bus
    // is incomplete.
    void SetDroppedFrames(std::uint64_t dropped);

    // Empty hides the panel.
    void SetTransferText(const QString& text);

    QString BusStatus() const;
    QString LoadText() const;
    QString DroppedText() const;  // empty while hidden
    QString TransferText() const;

private:
    QLabel* busStatus_;
    QLabel* dropped_;
    QLabel* transfer_;
    QLabel* load_;
};

}  // namespace tessaline
