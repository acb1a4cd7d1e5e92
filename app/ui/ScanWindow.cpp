/*
 * A fixed-size dialog that the user cannot close, driven by the workbench's capture procedure.
 * Each Follow call shows the procedure's status. When the phase changes, Follow clears, fills or
 * hides the list and buttons and shows or hides the window. During Choosing, ids_ holds one device
 * id per list line, and LoadSelected turns the selected rows into ids for loadRequested.
 */
#include "app/ui/ScanWindow.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>

namespace tessaline {

// A title bar without a close button; together with the empty reject, this leaves the user no way
// to dismiss the window.
ScanWindow::ScanWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      idList_(new QListWidget(this)),
      loadAll_(new QPushButton(QStringLiteral("Load All"), this)),
      loadSelected_(new QPushButton(QStringLiteral("Load selected"), this)),
      status_(new QStatusBar(this)) {
    setObjectName(QStringLiteral("MenuForm"));
    setWindowTitle(QStringLiteral("Devices Scan"));
    setFixedSize(376, 140);

    idList_->setObjectName(QStringLiteral("IDList"));
    idList_->setSelectionMode(QAbstractItemView::MultiSelection);
    idList_->setGeometry(20, 20, 237, 80);
    loadAll_->setObjectName(QStringLiteral("btLoadAll"));
    loadAll_->setGeometry(263, 19, 105, 31);
    loadAll_->setAutoDefault(false);
    loadSelected_->setObjectName(QStringLiteral("btLoad"));
    loadSelected_->setGeometry(263, 68, 105, 30);
    loadSelected_->setAutoDefault(false);
    status_->setObjectName(QStringLiteral("StatusBar"));
    status_->setSizeGripEnabled(false);
    status_->setGeometry(0, 120, 376, 20);

    loadAll_->hide();
    loadSelected_->hide();
    // Disabled until a row is selected, as the selection handler below keeps it.
    loadSelected_->setEnabled(false);

    connect(loadAll_, &QPushButton::clicked, this, &ScanWindow::LoadAll);
    connect(loadSelected_, &QPushButton::clicked, this, &ScanWindow::LoadSelected);
    connect(idList_, &QListWidget::itemSelectionChanged, this,
            [this] { loadSelected_->setEnabled(!idList_->selectedItems().isEmpty()); });
}

void ScanWindow::Follow(const MenuCapture& capture, const DeviceTable& devices) {
    using Phase = MenuCapture::Phase;
    const Phase phase = capture.CurrentPhase();
    // The status text refreshes on every call; the rest runs only when the phase differs from the
    // last one shown.
    status_->showMessage(QString::fromStdString(capture.Status()));
    if (phase == shown_) return;
    const Phase before = shown_;
    shown_ = phase;
    if (phase == Phase::Hidden) {
        loadAll_->hide();
        loadSelected_->hide();
        loadSelected_->setEnabled(false);
        hide();
        return;
    }
    if (phase == Phase::Scanning) idList_->clear();
    if (phase == Phase::Choosing) ShowChoice(capture, devices);
    // Once a load starts, the choice buttons go away but the list stays.
    if (phase == Phase::Loading && before == Phase::Choosing) {
        loadAll_->hide();
        loadSelected_->hide();
        loadSelected_->setEnabled(false);
    }
    if (!isVisible()) {
        // Centred over the parent each time it appears.
        if (parentWidget() != nullptr) move(parentWidget()->geometry().center() - rect().center());
        show();
    }
}

void ScanWindow::ShowChoice(const MenuCapture& capture, const DeviceTable& devices) {
    idList_->clear();
    ids_.clear();
    // One line per entry of the table, in its order.
    for (const std::string& line : capture.DeviceLines()) idList_->addItem(QString::fromStdString(line));
    // Row n of the list loads ids_[n].
    for (const DeviceEntry& device : devices) ids_.push_back(device.id);
    loadAll_->show();
    loadSelected_->show();
    loadSelected_->setEnabled(false);
}

void ScanWindow::LoadAll() {
    idList_->selectAll();
    LoadSelected();
}

void ScanWindow::LoadSelected() {
    std::vector<std::uint8_t> ids;
    for (int row = 0; row < idList_->count(); ++row) {
        // Rows beyond ids_ are skipped: with two ids and rows 0 and 2 selected, only ids_[0] is
        // sent.
        if (idList_->item(row)->isSelected() && static_cast<std::size_t>(row) < ids_.size()) ids.push_back(ids_[row]);
    }
    // With nothing selected, nothing is sent.
    if (ids.empty()) return;
    emit loadRequested(ids);
}

void ScanWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) {
        // Enter loads every device while the choice is shown, and is swallowed otherwise instead
        // of reaching QDialog's Enter handling.
        if (loadAll_->isVisible() && loadAll_->isEnabled()) LoadAll();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Esc and every other rejection do nothing, so the window stays until the capture phase hides it.
void ScanWindow::reject() {}

}  // namespace tessaline
