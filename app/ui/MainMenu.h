// The main window's menu: every entry with its caption, name and shortcut, and the
// enabled states it takes while connected and while not.
#pragma once

#include <QObject>

#include "app/settings/AccessLevel.h"

class QAction;
class QMenu;
class QMenuBar;

namespace tessaline {

struct MainMenu {
    // Fills menuBar; the actions belong to owner.
    MainMenu(QMenuBar* menuBar, QObject* owner);

    // Connect, Disconnect and the data, tool, watch and error entries that depend on
    // the connection; the access-level entries as well.
    void ShowConnectionState(bool connected, AccessLevel level);
    // While a data file travels the bus stays as it is: no Disconnect, no new scan
    // and no reading of every register.
    void ShowTransferRunning(bool connected, bool running);
    // The entries that only some access levels offer.
    void ShowAccessLevel(bool connected, AccessLevel level);
    // The watch commands: the add entries while the watch view is active, deleting
    // and logging once the watch has entries.
    void ShowWatchState(bool active, bool hasEntries);

    QAction* connect;
    QAction* disconnect;
    QMenu* data;
    QAction* refreshMenu;
    QAction* saveCsv;
    QAction* getDataFile;
    QAction* setDataFile;
    QAction* loadCsv;
    QMenu* tools;
    QAction* showChart;
    QAction* debugger;
    QAction* idProgrammer;
    QMenu* watch;
    QAction* showWatch;
    QAction* insertWatch;
    QAction* listenWatch;
    QAction* pollWatch;
    QAction* deleteWatch;
    QAction* logToFile;
    QMenu* errors;
    QAction* errorsOn;
    QAction* saveList;
    QAction* clearList;
    QAction* showActive;
    QAction* listAll;
    QAction* options;
    QMenu* help;
    QAction* showHelp;
    QAction* about;
    // "Set access password", offered by the "Options" dialog.
    QAction* setPassword;
};

}  // namespace tessaline
