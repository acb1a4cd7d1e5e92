/*
 * Builds the main window's menu bar with two helpers. Entry creates a named action owned by owner
 * and adds it to a drop-down, or straight to the bar. Submenu adds a drop-down whose menu action
 * carries the same name. The constructor assigns every field of MainMenu in bar order, then starts
 * in the unconnected, User-level state. The Show methods only toggle enabled states.
 * ShowConnectionState ends in ShowAccessLevel, and a later ShowTransferRunning or ShowWatchState
 * call overrides what it set for their own entries.
 */
#include "app/ui/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tessaline {

namespace {

// menu is a plain QWidget, so the same helper puts Connect, Disconnect and Options directly on the
// bar as top-level actions. An empty default shortcut leaves the entry without one.
QAction* Entry(QWidget* menu, QObject* owner, const char* name, const char* caption,
               const QKeySequence& shortcut = {}) {
    auto* action = new QAction(QString::fromLatin1(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

QMenu* Submenu(QMenuBar* bar, const char* name, const char* caption) {
    QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
    menu->setObjectName(QString::fromLatin1(name));
    menu->setToolTipsVisible(true);
    // The drop-down's menu action is what greys out the whole menu title, so it gets the menu's
    // name as well.
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    return menu;
}

}  // namespace

MainMenu::MainMenu(QMenuBar* bar, QObject* owner) {
    bar->setObjectName(QStringLiteral("MainMenu"));
    connect = Entry(bar, owner, "Connect", "Connect");
    connect->setStatusTip(QStringLiteral("Connects to CAN"));
    connect->setToolTip(connect->statusTip());
    disconnect = Entry(bar, owner, "Disconnect1", "Disconnect");

    data = Submenu(bar, "Data", "Data");
    refreshMenu = Entry(data, owner, "GetMenu1", "Refresh menu");
    refreshMenu->setStatusTip(QStringLiteral("Reads menu content"));
    refreshMenu->setToolTip(refreshMenu->statusTip());
    saveCsv = Entry(data, owner, "SaveCSV", "Save to CSV");
    getDataFile = Entry(data, owner, "Getdatafile1", "Get data file");
    setDataFile = Entry(data, owner, "Setdatafile1", "Set data file");
    loadCsv = Entry(data, owner, "LoadCSV", "Offline: Load CSV");

    tools = Submenu(bar, "Tools1", "Tools");
    showChart = Entry(tools, owner, "Charts1", "Show chart");
    debugger = Entry(tools, owner, "Debugger", "Debugger");
    idProgrammer = Entry(tools, owner, "IDprogrammer1", "ID programmer");

    watch = Submenu(bar, "Watch1", "Watch");
    showWatch = Entry(watch, owner, "ShowWatch", "Show");
    showWatch->setCheckable(true);
    insertWatch = Entry(watch, owner, "InsertWatch", "Insert Current Item", QKeySequence(Qt::CTRL | Qt::Key_I));
    listenWatch = Entry(watch, owner, "Listencurrentitem1", "Listen Current Item", QKeySequence(Qt::CTRL | Qt::Key_L));
    pollWatch = Entry(watch, owner, "ExtraItem", "Poll Current Item", QKeySequence(Qt::CTRL | Qt::Key_P));
    deleteWatch = Entry(watch, owner, "DeleteWatch", "Delete selected", QKeySequence(Qt::CTRL | Qt::Key_D));
    logToFile = Entry(watch, owner, "LogToFile", "Log to file");
    logToFile->setCheckable(true);

    errors = Submenu(bar, "Errors1", "Errors");
    errorsOn = Entry(errors, owner, "urnON1", "Turn ON");
    saveList = Entry(errors, owner, "LogtoFile1", "Save  list");
    clearList = Entry(errors, owner, "Clearlog1", "Clear list");
    showActive = Entry(errors, owner, "Showactive1", "Show active");
    listAll = Entry(errors, owner, "ListAll", "List all available");

    options = Entry(bar, owner, "Options1", "Options");

    help = Submenu(bar, "Help1", "Help");
    showHelp = Entry(help, owner, "mShowHelp", "Show help", QKeySequence(Qt::Key_F1));
    about = Entry(help, owner, "mAbout", "About");

    // setPassword goes into no menu here; only owner holds it.
    setPassword = new QAction(QStringLiteral("Set access password"), owner);
    setPassword->setObjectName(QStringLiteral("aPassword"));

    // The constructor calls the same method the window calls later, so a freshly built bar never
    // shows entries that need a connection.
    ShowConnectionState(false, AccessLevel::User);
}

void MainMenu::ShowConnectionState(bool connected, AccessLevel level) {
    connect->setEnabled(!connected);
    disconnect->setEnabled(connected);
    refreshMenu->setEnabled(connected);
    saveCsv->setEnabled(connected);
    // Loading a CSV is the offline path: it is enabled only while not connected.
    loadCsv->setEnabled(!connected);
    // Disabling the menu action closes the whole Tools and Watch drop-downs, not just single
    // entries.
    tools->menuAction()->setEnabled(connected);
    watch->menuAction()->setEnabled(connected);
    errorsOn->setEnabled(connected);
    ShowAccessLevel(connected, level);
}

void MainMenu::ShowTransferRunning(bool connected, bool running) {
    // Connect and Load CSV are left as they are: a transfer only runs while connected, when
    // ShowConnectionState has already disabled both.
    disconnect->setEnabled(connected && !running);
    refreshMenu->setEnabled(connected && !running);
    saveCsv->setEnabled(connected && !running);
}

void MainMenu::ShowAccessLevel(bool connected, AccessLevel level) {
    // AccessMenuStateFor decides. Get and Set data file share one flag, so they are always enabled
    // together.
    const AccessMenuState state = AccessMenuStateFor(level, connected);
    getDataFile->setEnabled(state.dataFiles);
    setDataFile->setEnabled(state.dataFiles);
    debugger->setEnabled(state.debugger);
    idProgrammer->setEnabled(state.idProgrammer);
}

void MainMenu::ShowWatchState(bool active, bool hasEntries) {
    insertWatch->setEnabled(active);
    listenWatch->setEnabled(active);
    pollWatch->setEnabled(active);
    // Deleting and logging follow whether the watch has entries, independent of whether the watch
    // view is active.
    deleteWatch->setEnabled(hasEntries);
    logToFile->setEnabled(hasEntries);
}

}  // namespace tessaline
