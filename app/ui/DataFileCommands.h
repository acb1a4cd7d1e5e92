// "Get data file" and "Set data file" of the main window: the device of the selected
// tree node, the file dialogs, the bytes moved in the status bar while the block
// travels, and the fetched block offered for saving once it has arrived whole. One
// transfer runs at a time; a file to send must be a regular file that one can carry.
#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

class QWidget;

namespace tessaline {

class DeviceTree;
class MainStatusBar;
class Workbench;

class DataFileCommands : public QObject {
    Q_OBJECT

public:
    // window: the parent of the dialogs and message boxes.
    DataFileCommands(Workbench& bench, const DeviceTree& tree, MainStatusBar& status, QWidget* window);

    void GetDataFile();
    void SetDataFile();
    // After every tick: the progress, and the end of a transfer.
    void Follow();

signals:
    // A transfer started (true) or ended (false).
    void RunningChanged(bool running);

private:
    // Tells the user and gives true while a transfer runs: one at a time.
    bool RefusedWhileRunning() const;
    // The device of the selected node: a device node's own, an item's, or the first
    // loaded device for a node without an item; none with no node selected.
    std::optional<std::uint8_t> TargetDevice() const;
    void AskAndSave();

    Workbench& bench_;
    const DeviceTree& tree_;
    MainStatusBar& status_;
    QWidget* window_;
    bool fetching_ = false;
    bool showingProgress_ = false;
};

}  // namespace tessaline
