/*
 * Runs the main window's data-file commands against the Workbench. Each command first refuses
 * while the workbench's DataFileTransfer is running, then takes its device from the selected tree
 * node and starts a get or a set. Follow has to be called after each tick: it writes progress to
 * the status bar and emits RunningChanged once at each start and end. When a get started here ends
 * successfully, Follow also opens a save dialog for the fetched block. fetching_ and
 * showingProgress_ carry this state from one call to the next.
 */
#include "app/ui/DataFileCommands.h"

#include <QFileDialog>
#include <QMessageBox>
#include <string>

#include "app/AtomicFile.h"
#include "app/InputFile.h"
#include "app/Workbench.h"
#include "app/buslink/uCANwrProcess.h"
#include "app/ui/DeviceTree.h"
#include "app/ui/MainStatusBar.h"

namespace tessaline {

namespace {

const QString kFilter = QStringLiteral("binary files (*.bin);;All files (*.*)");

void ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QStringLiteral("Error"), text, QMessageBox::Ok);
}

}  // namespace

DataFileCommands::DataFileCommands(Workbench& bench, const DeviceTree& tree, MainStatusBar& status, QWidget* window)
    : QObject(window), bench_(bench), tree_(tree), status_(status), window_(window) {}

// Gives nothing when no node is selected or there are no items. A top-level node whose root points
// at an existing item gives that item's device. Any other node gives its own item's device, and a
// node without an item falls back to item 0.
std::optional<std::uint8_t> DataFileCommands::TargetDevice() const {
    const ItemList& items = bench_.Items();
    const QModelIndex node = tree_.currentIndex();
    if (!node.isValid() || items.empty()) return std::nullopt;
    const auto& roots = tree_.Tree().roots;
    const auto root = static_cast<std::size_t>(node.row());
    // A device node addresses its own device.
    if (!node.parent().isValid() && root < roots.size() && roots[root].item < items.size())
        return items[roots[root].item]->deviceId;
    return items[tree_.ItemAt(node).value_or(0)]->deviceId;
}

bool DataFileCommands::RefusedWhileRunning() const {
    if (!bench_.DataFile().Running()) return false;
    ShowError(window_, QStringLiteral("A transfer is running"));
    return true;
}

void DataFileCommands::GetDataFile() {
    if (RefusedWhileRunning()) return;
    const auto device = TargetDevice();
    if (!device) {
        ShowError(window_, QStringLiteral("No device is selected!"));
        return;
    }
    // fetching_ takes whatever GetDataFile returns, which decides whether the end of this get is
    // later offered for saving. Follow runs at once so the start shows without waiting for a tick.
    fetching_ = bench_.GetDataFile(*device);
    Follow();
}

void DataFileCommands::SetDataFile() {
    if (RefusedWhileRunning()) return;
    const auto device = TargetDevice();
    if (!device) {
        ShowError(window_, QStringLiteral("No device is selected!"));
        return;
    }
    QFileDialog dialog(window_, QStringLiteral("Load data from file"), QString(), kFilter);
    dialog.setObjectName(QStringLiteral("LoadDataFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    // Cancelling, or accepting without a file, leaves the device and the transfer untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const QString path = dialog.selectedFiles().front();
    // A device, a FIFO or a file too large to ever arrive is refused before a byte is read.
    const InputFileBytes read = ReadRegularFile(path.toStdString(), kLargestUploadBlock);
    if (read.failure) {
        ShowError(window_, QStringLiteral("Cannot read the file %1: %2").arg(path, QString::fromStdString(*read.failure)));
        return;
    }
    // A block that fails its check has been refused with its own message box.
    bench_.SetDataFile(*device, TransferBuffer(read.bytes.begin(), read.bytes.end()));
    Follow();
}

// While a transfer runs, the status shows the total when BytesToMove is known, as in "Data file:
// 512 of 2048 bytes", and otherwise only the bytes moved. RunningChanged(true) is emitted once per
// transfer. The first call after the end clears the text and emits RunningChanged(false) once.
void DataFileCommands::Follow() {
    const DataFileTransfer& transfer = bench_.DataFile();
    if (transfer.Running()) {
        const std::size_t total = transfer.BytesToMove();
        status_.SetTransferText(total > 0 ? QStringLiteral("Data file: %1 of %2 bytes").arg(transfer.BytesMoved()).arg(total)
                                          : QStringLiteral("Data file: %1 bytes").arg(transfer.BytesMoved()));
        if (!showingProgress_) {
            showingProgress_ = true;
            emit RunningChanged(true);
        }
        return;
    }
    if (showingProgress_) {
        showingProgress_ = false;
        status_.SetTransferText(QString());
        emit RunningChanged(false);
    }
    // fetching_ is cleared before the outcome is checked, so each get leads to at most one save
    // dialog. A failed get, or a transfer that is not a Get, leads to none.
    if (!fetching_) return;
    fetching_ = false;
    const auto& last = transfer.Last();
    if (last && last->direction == DataFileTransfer::Direction::Get && last->event.status == kEventSuccess) AskAndSave();
}

// Cancelling drops the fetched block unsaved. Otherwise its bytes are copied into a string and
// written through ReplaceFileAtomically, and any error's text is shown.
void DataFileCommands::AskAndSave() {
    QFileDialog dialog(window_, QStringLiteral("Save getted data to file"), QString(), kFilter);
    dialog.setObjectName(QStringLiteral("SaveDataFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const TransferBuffer& block = bench_.TransferBlock();
    const std::string bytes(block.begin(), block.end());
    if (const auto error = ReplaceFileAtomically(dialog.selectedFiles().front().toStdString(), bytes))
        ShowError(window_, QString::fromStdString(error->text));
}

}  // namespace tessaline
