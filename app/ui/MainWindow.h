// TMainForm, the workbench: the device tree, the item panel, the event list and the
// status bar, the menu with its states, start-up and close. Every procedure is the
// Workbench's; the window drives it with its 100 ms timer and shows what it does.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Workbench.h"
#include "app/settings/AccessLevel.h"
#include "app/settings/Settings.h"
#include "app/ui/GuiUserPort.h"
#include "app/ui/MainMenu.h"

class QLabel;
class QMenu;
class QSplitter;

namespace tessaline {

class AboutBox;
class DataFileCommands;
class DeviceTree;
class EventList;
class FrameDebugger;
class IdProgrammerDialog;
class InfoGrid;
class ItemEditor;
class MainStatusBar;
class OptionsDialog;
class PasswordDialog;
class ScanWindow;
class WatchControls;

struct MainWindowSetup {
    // Holds tessaline.ini and CORVANE.INI; the caller has made it the working
    // directory, where the serial driver looks for CORVANE.INI.
    std::filesystem::path settingsFolder;
    std::string driverDirectory;  // where the driver libraries lie
    QString versionText;          // "V" and the version
    std::filesystem::path manual;  // the HTML user manual "Show help" opens
};

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kTimerPeriodMs = 100;

    explicit MainWindow(MainWindowSetup setup);
    ~MainWindow() override;

    // The menu commands.
    void Connect();
    void Disconnect();
    void RefreshMenu();
    void SaveCsvFile();
    void LoadCsvFile();

    // A double click on the node at this absolute index of the tree.
    void SelectNode(int absoluteIndex);

    AccessLevel Level() const { return access_.Level(); }
    // The device the ID programmer works on: the one loading, the current item's, or
    // 254 for none.
    std::uint8_t CurrentNode() const;
    const Workbench& Bench() const { return bench_; }
    Workbench& Bench() { return bench_; }
    const MainMenu& Menu() const { return menu_; }
    // Drives the workbench: whatever a command leaves for later happens in one of its ticks.
    const QTimer& TickTimer() const { return timer_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void ConnectMenu();
    // The data file commands, the frame debugger and the ID programmer.
    void CreateTools();
    void LoadSettingsIntoWindow();
    void SaveSettingsFromWindow();
    void ApplyAccessLevel();
    void ShowDisconnected();
    // The menu's connection state, with Connect off while the adapter still closes.
    void ShowConnectionState();
    // While a disconnect closes the adapter: the hourglass, and no Connect.
    void FollowClose();
    void OnTimer();
    void FollowCapture();
    // The progress of "Offline: Load CSV", and the tree once its rows are in place.
    void FollowOfflineLoad();
    void BuildTree();
    void SelectItem(MenuItemType* item);
    void RefreshGrid();
    void UpdateWatchMenu();
    void ShowArrivedValue();
    void AskAndSaveCsv();
    void ShowHelp();

    MainWindowSetup setup_;
    std::filesystem::path settingsFile_;
    Settings settings_;
    AccessControl access_;
    GuiUserPort user_;
    Workbench bench_;
    MainMenu menu_;
    // Before the widgets it draws into go, after the core it listens to.
    std::unique_ptr<WatchControls> watch_;

    DeviceTree* tree_ = nullptr;
    QMenu* treePopup_ = nullptr;
    QLabel* itemLabel_ = nullptr;
    ItemEditor* editor_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    InfoGrid* grid_ = nullptr;
    QSplitter* splitter_ = nullptr;
    EventList* events_ = nullptr;
    MainStatusBar* status_ = nullptr;
    ScanWindow* scan_ = nullptr;
    OptionsDialog* options_ = nullptr;
    PasswordDialog* password_ = nullptr;
    AboutBox* about_ = nullptr;
    FrameDebugger* debugger_ = nullptr;
    IdProgrammerDialog* idProgrammer_ = nullptr;
    DataFileCommands* dataFiles_ = nullptr;

    QTimer timer_;
    bool ticking_ = false;
    bool waitCursor_ = false;
    bool closingShown_ = false;
    bool saveCsvAfterReading_ = false;
    bool splitterPlaced_ = false;
    Workbench::Phase shownPhase_ = Workbench::Phase::Hidden;
    std::uint64_t seenItemsVersion_ = 0;
    std::uint64_t treeItemsVersion_ = 0;
    std::uint8_t currentNode_ = kNoNode;
};

}  // namespace tessaline
