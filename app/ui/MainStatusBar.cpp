/*
 * Shows four labels, left to right. The bus status has a fixed width of 200 pixels. The
 * dropped-frames and transfer panels start hidden and appear only while they have text. The load
 * panel takes the remaining width through stretch factor 1. For the two optional panels, the
 * setters tie visibility to their text.
 */
#include "app/ui/MainStatusBar.h"

#include <QLabel>

namespace tessaline {

MainStatusBar::MainStatusBar(QWidget* parent)
    : QStatusBar(parent),
      busStatus_(new QLabel(QStringLiteral("USB-CAN status"), this)),
      dropped_(new QLabel(this)),
      transfer_(new QLabel(this)),
      load_(new QLabel(this)) {
    setObjectName(QStringLiteral("StatusBar"));
    // A fixed height of 20 keeps the bar from growing with label fonts.
    setFixedHeight(20);
    busStatus_->setObjectName(QStringLiteral("BusStatusPanel"));
    dropped_->setObjectName(QStringLiteral("DroppedFramesPanel"));
    load_->setObjectName(QStringLiteral("BusLoadPanel"));
    busStatus_->setFixedWidth(200);
    transfer_->setObjectName(QStringLiteral("TransferPanel"));
    dropped_->hide();
    transfer_->hide();
    addWidget(busStatus_);
    addWidget(dropped_);
    addWidget(transfer_);
    addWidget(load_, 1);
}

void MainStatusBar::SetBusStatus(const QString& text) { busStatus_->setText(text); }

void MainStatusBar::SetLoadText(const QString& text) { load_->setText(text); }

void MainStatusBar::SetDroppedFrames(std::uint64_t dropped) {
    // For example, 0 gives empty hidden text, and 3 gives "dropped: 3" shown.
    dropped_->setText(dropped > 0 ? QStringLiteral("dropped: %1").arg(dropped) : QString());
    dropped_->setVisible(dropped > 0);
}

void MainStatusBar::SetTransferText(const QString& text) {
    transfer_->setText(text);
    transfer_->setVisible(!text.isEmpty());
}

QString MainStatusBar::TransferText() const { return transfer_->text(); }

QString MainStatusBar::BusStatus() const { return busStatus_->text(); }

QString MainStatusBar::LoadText() const { return load_->text(); }

// Checking visibility means a panel that was never shown reads as empty.
QString MainStatusBar::DroppedText() const { return dropped_->isHidden() ? QString() : dropped_->text(); }

}  // namespace tessaline
