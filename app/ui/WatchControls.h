// The watch view of the grid and the "Watch" menu's commands: the rows the watch
// worker updates, the grid's own popup menu, the log file and the bus load in the
// status bar. The main window keeps deciding which view the grid shows.
#pragma once

#include <QObject>
#include <functional>

#include "app/Workbench.h"

class QMenu;
class QAction;
class QWidget;

namespace tessaline {

class DeviceTree;
class InfoGrid;
class MainStatusBar;
struct MainMenu;

class WatchControls : public QObject {
    Q_OBJECT

public:
    // refreshGrid redraws the grid in whichever view "Show" asks for. All widgets
    // must outlive this object; dialogs open over dialogParent.
    WatchControls(Workbench& bench, MainMenu& menu, InfoGrid* grid, DeviceTree* tree, MainStatusBar* status,
                  QWidget* dialogParent, std::function<void()> refreshGrid);
    ~WatchControls() override;
    WatchControls(const WatchControls&) = delete;
    WatchControls& operator=(const WatchControls&) = delete;

    // "Show" is checked.
    bool Shown() const;
    // Connecting brings the watch view back when the user last left "Show" checked.
    void ShowIfWanted();
    // The grid's watch view drawn anew, every row from the rows the core keeps.
    void DrawWatchView();
    // The grid is about to show the information view: logging ends, the watch list
    // empties and the grid's popup menu stays closed.
    void LeaveWatchView();
    // The entries' enabled states from the core's watch menu state.
    void UpdateMenu();

private:
    void Add(std::uint8_t mode);
    // The grid's selected row, 1 for the first entry; 0 with none.
    int SelectedRow() const;
    void DeleteSelected();
    void SelectedToChart();
    void ToggleLog(bool checked);
    void PreparePopup();
    void ShowUpdate();
    void FillRows();

    Workbench& bench_;
    Workbench::ListenerId monitorListener_ = 0;
    MainMenu& menu_;
    InfoGrid* grid_;
    DeviceTree* tree_;
    MainStatusBar* status_;
    QWidget* dialogParent_;
    std::function<void()> refreshGrid_;
    QMenu* popup_;
    QAction* popDelete_;
    QAction* toChart_;
    std::uint64_t rowsVersion_ = 0;  // of the rows the grid shows
    // The user's last choice of "Show", kept over a disconnect.
    bool wanted_ = true;
};

}  // namespace tessaline
