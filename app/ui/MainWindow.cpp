#include "app/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSplitter>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "app/adapters/DeviceChoices.h"
#include "app/adapters/OpenFailureExplainer.h"
#include "app/browse/ItemInformation.h"
#include "app/browse/ItemTree.h"
#include "app/menus/ValueText.h"
#include "app/settings/ScreenPlacement.h"
#include "app/settings/SettingsLocation.h"
#include "app/ui/AboutBox.h"
#include "app/ui/ChartWindow.h"
#include "app/ui/DataFileCommands.h"
#include "app/ui/DeviceTree.h"
#include "app/ui/EventList.h"
#include "app/ui/FrameDebugger.h"
#include "app/ui/InfoGrid.h"
#include "app/ui/ItemEditor.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/PasswordDialog.h"
#include "app/ui/QtText.h"
#include "app/ui/QuitOnSignals.h"
#include "app/ui/ScanWindow.h"
#include "app/ui/WatchControls.h"

namespace tessaline {

namespace {

// The tree and the item panel keep at least this height when the window shrinks;
// the event list gives way.
constexpr int kTopPaneMinimum = 74;

}  // namespace

MainWindow::MainWindow(MainWindowSetup setup)
    : setup_(std::move(setup)),
      settingsFile_(setup_.settingsFolder / kSettingsFileName),
      settings_(LoadSettings(settingsFile_)),
      access_(settings_.storedPassword),
      user_(this),
      bench_(user_, setup_.driverDirectory),
      menu_(menuBar(), this) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tessaline"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    bench_.SetOpenFailureExplainer(ExplainOpenFailure);
    BuildLayout();
    ConnectMenu();
    // The value arrives with the watch worker's GUI update, not a timer tick later.
    bench_.OnMonitorUpdate([this] { ShowArrivedValue(); });
    versionLabel_->setText(setup_.versionText);
    RefreshGrid();
    if (const auto problem = SettingsFolderProblem(setup_.settingsFolder))
        user_.AddEvent(kEventError, kSourceUser, "Settings cannot be saved in " + *problem);

    LoadSettingsIntoWindow();

    CreateTools();
    scan_ = new ScanWindow(this);
    connect(scan_, &ScanWindow::loadRequested, this, [this](const std::vector<std::uint8_t>& ids) {
        bench_.Load(ids);
        FollowCapture();
    });
    options_ = new OptionsDialog(access_, settings_, settingsFile_,
                                 AdapterDeviceChoices(setup_.settingsFolder, "/dev", NetworkInterfaceFolder()),
                                 menu_.setPassword, this);
    connect(options_, &OptionsDialog::accessLevelChanged, this, &MainWindow::ApplyAccessLevel);
    connect(options_, &OptionsDialog::optionsApplied, this, &MainWindow::UpdateWatchMenu);
    ChartWindow::Attach(bench_, menu_.showChart, this);
    connect(options_, &OptionsDialog::optionsApplied, this, [this] { bench_.SetMaxLogRate(settings_.maxLogRate); });
    about_ = new AboutBox(setup_.versionText.mid(1), this);
    password_ = new PasswordDialog(this);
    connect(menu_.setPassword, &QAction::triggered, this, [this] { options_->SetAccessPassword(*password_); });

    // Wheel messages anywhere in the window may step the value (the editor decides).
    qApp->installEventFilter(this);
    timer_.setInterval(kTimerPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &MainWindow::OnTimer);
    timer_.start();
}

MainWindow::~MainWindow() {
    qApp->removeEventFilter(this);
    timer_.stop();
    user_.BeginShutdown();
    if (waitCursor_) QApplication::restoreOverrideCursor();
}

void MainWindow::BuildLayout() {
    tree_ = new DeviceTree;
    tree_->setFixedWidth(233);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    treePopup_ = new QMenu(tree_);
    treePopup_->setObjectName(QStringLiteral("PopupMenuTree"));
    treePopup_->addAction(menu_.insertWatch);
    treePopup_->addAction(menu_.listenWatch);
    treePopup_->addAction(menu_.pollWatch);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (menu_.insertWatch->isEnabled()) treePopup_->popup(tree_->viewport()->mapToGlobal(at));
    });
    connect(tree_, &DeviceTree::nodeChosen, this, &MainWindow::SelectNode);

    itemLabel_ = new QLabel(QStringLiteral("Not connected"));
    itemLabel_->setObjectName(QStringLiteral("STlabel"));
    itemLabel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    QFont bold = itemLabel_->font();
    bold.setBold(true);
    bold.setPointSize(12);
    itemLabel_->setFont(bold);

    editor_ = new ItemEditor(
        {[this](const MenuItemType& item, std::string_view text, bool program) {
             return bench_.WriteValue(item, text, program);
         },
         [this](const MenuItemType& item, int delta) { return bench_.StepValue(item, delta); }});
    versionLabel_ = new QLabel(QStringLiteral("Vx.xx"));
    versionLabel_->setObjectName(QStringLiteral("VersionText"));
    auto* editorRow = new QHBoxLayout;
    editorRow->addWidget(editor_);
    editorRow->addStretch();
    editorRow->addWidget(versionLabel_);

    grid_ = new InfoGrid;
    grid_->setFixedHeight(InfoGrid::kRows * 20 + 2 * grid_->frameWidth());

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 4, 4, 0);
    panelLayout->addWidget(itemLabel_, 0, Qt::AlignLeft);
    panelLayout->addLayout(editorRow);
    panelLayout->addWidget(grid_);
    panelLayout->addStretch();

    auto* top = new QWidget;
    top->setMinimumHeight(kTopPaneMinimum);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(tree_);
    topLayout->addWidget(panel, 1);

    events_ = new EventList;
    events_->SetSourceNames([this](std::uint8_t id) { return DeviceName(bench_.Devices(), id); });
    connect(&user_, &GuiUserPort::eventAdded, events_, &EventList::AddEvent);

    splitter_ = new QSplitter(Qt::Vertical);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(top);
    splitter_->addWidget(events_);
    // A resize changes the upper part; the event list keeps its height until the
    // upper part is down to its minimum.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    events_->setMinimumHeight(0);
    setCentralWidget(splitter_);

    status_ = new MainStatusBar;
    setStatusBar(status_);
    connect(&user_, &GuiUserPort::statusTextChanged, status_, &MainStatusBar::SetBusStatus);
    watch_ = std::make_unique<WatchControls>(bench_, menu_, grid_, tree_, status_, this, [this] { RefreshGrid(); });

    // A fresh settings file opens the window at its smallest size.
    setMinimumSize(WindowPlacement{}.width, WindowPlacement{}.height);
}

void MainWindow::ConnectMenu() {
    connect(menu_.connect, &QAction::triggered, this, &MainWindow::Connect);
    connect(menu_.disconnect, &QAction::triggered, this, &MainWindow::Disconnect);
    connect(menu_.refreshMenu, &QAction::triggered, this, &MainWindow::RefreshMenu);
    connect(menu_.saveCsv, &QAction::triggered, this, &MainWindow::SaveCsvFile);
    connect(menu_.loadCsv, &QAction::triggered, this, &MainWindow::LoadCsvFile);
    connect(menu_.errorsOn, &QAction::triggered, this, [this] { bench_.TurnOnErrorReports(); });
    connect(menu_.showActive, &QAction::triggered, this, [this] { bench_.ShowActiveErrors(); });
    connect(menu_.listAll, &QAction::triggered, this, [this] { bench_.ListAllErrors(); });
    connect(menu_.saveList, &QAction::triggered, events_, &EventList::SaveWithDialog);
    connect(menu_.clearList, &QAction::triggered, events_, &EventList::ClearList);
    connect(menu_.options, &QAction::triggered, this, [this] { options_->exec(); });
    connect(menu_.showHelp, &QAction::triggered, this, &MainWindow::ShowHelp);
    connect(menu_.about, &QAction::triggered, this, [this] { about_->exec(); });
    addAction(menu_.setPassword);
}

void MainWindow::LoadSettingsIntoWindow() {
    std::vector<ScreenArea> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    // The primary screen first: a window that is on none starts there.
    all.removeOne(QGuiApplication::primaryScreen());
    all.prepend(QGuiApplication::primaryScreen());
    for (const QScreen* screen : all) {
        if (screen == nullptr) continue;
        const QRect area = screen->availableGeometry();
        screens.push_back({area.x(), area.y(), area.width(), area.height()});
    }
    settings_.window = PlaceOnScreen(settings_.window, screens);
    const WindowPlacement& place = settings_.window;
    move(place.left, place.top);
    resize(place.width, place.height);
    bench_.SetConnectionType(settings_.connectionType);
    bench_.SetMaxLogRate(settings_.maxLogRate);
    // The stored level counts only as far as the stored password allows.
    if (access_.RequestAccessLevel(settings_.accessLevel)) ApplyAccessLevel();
    UpdateWatchMenu();
}

bool MainWindow::event(QEvent* event) {
    // A menu entry's hint would cover the status bar's panels as a temporary message,
    // and stay there while the menu bar is disabled: the hints are tool tips instead.
    if (event->type() == QEvent::StatusTip) return true;
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (splitterPlaced_) return;
    splitterPlaced_ = true;
    // "Splitter" is the top edge of the event list within the window.
    const int splitterTop = splitter_->mapTo(this, QPoint(0, 0)).y();
    const int upper = std::max(kTopPaneMinimum, settings_.window.splitter - splitterTop - splitter_->handleWidth());
    splitter_->setSizes({upper, std::max(0, splitter_->height() - upper - splitter_->handleWidth())});
}

void MainWindow::SaveSettingsFromWindow() {
    settings_.window = {y(), x(), width(), height(), events_->mapTo(this, QPoint(0, 0)).y()};
    settings_.accessLevel = static_cast<int>(access_.Level());
    QStringList failures;
    if (const auto error = SaveSettings(settingsFile_, settings_)) failures << QtText(error->text);
    for (const int type : {kSerialConnection, kSlcanConnection, kSocketCanConnection}) {
        const auto device = options_->SelectedDevice(type);
        if (!device) continue;
        if (const auto error = WriteAdapterDevice(setup_.settingsFolder, type, *device)) {
            failures << QtText(error->text);
        }
    }
    if (failures.isEmpty()) return;
    const QString text = QStringLiteral("The settings were not saved.\n\n") + failures.join(QLatin1Char('\n'));
    // Closed by a signal, nobody may be there to answer a message box.
    if (property(kClosingOnSignal).toBool()) {
        qWarning("%s", qPrintable(text));
    } else {
        QMessageBox::critical(this, QStringLiteral("Error"), text, QMessageBox::Ok);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    timer_.stop();
    if (menu_.disconnect->isEnabled()) Disconnect();
    // The adapter is not left open behind a closed window: here the window may wait.
    bench_.FinishDisconnect();
    FollowClose();
    // Workers waiting for the GUI thread must not hold up the close.
    user_.BeginShutdown();
    SaveSettingsFromWindow();
    event->accept();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (editor_->TakeWheel(wheel->angleDelta().y())) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::ApplyAccessLevel() {
    setWindowTitle(QtText(std::string(AccessLevelCaption(access_.Level()))));
    menu_.ShowAccessLevel(bench_.Connected(), access_.Level());
    const MenuItemType* previous = bench_.CurrentItem();
    BuildTree();
    if (previous != nullptr) {
        tree_->setFocus();
        const ItemList& items = bench_.Items();
        const auto at = std::find_if(items.begin(), items.end(), [previous](const auto& item) { return item.get() == previous; });
        const auto position = static_cast<std::size_t>(at - items.begin());
        // A hidden item has tree index 0; the node after the first device's takes its place.
        const std::int32_t shown = at != items.end() ? tree_->Tree().treeIndex[position] : 0;
        const int index = shown != 0 ? shown : 1;
        tree_->SelectAbsoluteIndex(index);
        SelectNode(index);
    }
    // What the new level hides is not watched either, current item or not.
    if (watch_->Shown()) bench_.DeleteHiddenWatchRows(access_.Level());
}

std::uint8_t MainWindow::CurrentNode() const {
    return bench_.CurrentPhase() == Workbench::Phase::Hidden ? currentNode_ : bench_.Capture().CurrentNode();
}

void MainWindow::Connect() {
    bench_.SetConnectionType(settings_.connectionType);
    if (!bench_.Connect()) {
        // The driver's text has been shown and "No connection" added; the failure
        // path of Disconnect adds nothing of its own.
        ShowDisconnected();
        return;
    }
    tree_->Clear();
    ShowConnectionState();
    RefreshGrid();
    watch_->ShowIfWanted();
    FollowCapture();
}

void MainWindow::Disconnect() {
    debugger_->StopCapturing();
    // The adapter closes behind the last frames on the link's writer; the window
    // goes on meanwhile, and the timer follows the close.
    bench_.BeginDisconnect();
    ShowDisconnected();
    FollowClose();
}

void MainWindow::ShowConnectionState() {
    menu_.ShowConnectionState(bench_.Connected(), access_.Level());
    // A new connection waits until the adapter of the last one is closed.
    if (bench_.Closing()) menu_.connect->setEnabled(false);
}

void MainWindow::FollowClose() {
    const bool closing = bench_.Closing();
    if (closing == closingShown_) return;
    closingShown_ = closing;
    if (closing) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    menu_.connect->setEnabled(!closing && !bench_.Connected());
}

void MainWindow::ShowDisconnected() {
    ShowConnectionState();
    if (bench_.Items().empty()) {
        tree_->ShowNotConnected();
        itemLabel_->setText(QStringLiteral("Not connected"));
    }
    if (menu_.showWatch->isChecked()) menu_.showWatch->setChecked(false);
    RefreshGrid();
    currentNode_ = kNoNode;
    // The last values stay browsable; the box shows the stored value, disabled.
    editor_->SetItem(bench_.CurrentItem(), access_.Level(), false);
}

void MainWindow::RefreshMenu() {
    if (bench_.CurrentPhase() != Workbench::Phase::Hidden) return;
    tree_->Clear();
    editor_->SetItem(nullptr, access_.Level(), bench_.Connected());
    bench_.RefreshMenu();
    FollowCapture();
}

void MainWindow::OnTimer() {
    // A message box or file dialog opened by a tick runs its own event loop; nothing
    // from there may enter the procedure again before the tick has finished.
    if (ticking_) return;
    ticking_ = true;
    bench_.Tick();
    FollowClose();
    FollowCapture();
    FollowOfflineLoad();
    dataFiles_->Follow();
    status_->SetDroppedFrames(bench_.Counters().Dropped());
    ticking_ = false;
}

void MainWindow::FollowCapture() {
    using Phase = Workbench::Phase;
    const Phase phase = bench_.CurrentPhase();
    if (bench_.ItemsVersion() != seenItemsVersion_) {
        // The records the editor and the grid showed are gone.
        seenItemsVersion_ = bench_.ItemsVersion();
        editor_->SetItem(nullptr, access_.Level(), bench_.Connected());
        RefreshGrid();
    }
    scan_->Follow(bench_.Capture(), bench_.Devices());
    const bool loadingCsv = bench_.OfflineLoadPerMille().has_value();
    const bool busy = phase != Phase::Hidden || loadingCsv;
    centralWidget()->setEnabled(!busy);
    if (busy == menuBar()->isEnabled()) {
        menuBar()->setEnabled(!busy);
        // A bar enabled again enables every menu in it, also those an unconnected
        // window keeps off (after an offline load).
        if (!busy && !bench_.Connected()) ShowConnectionState();
    }
    const bool wait = phase == Phase::Scanning || phase == Phase::Loading || phase == Phase::Reading || loadingCsv;
    if (wait != waitCursor_) {
        waitCursor_ = wait;
        if (wait) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    }
    const Phase before = shownPhase_;
    shownPhase_ = phase;
    if (phase != Phase::Hidden) return;
    // A scan that found nothing leaves the connection open: the label says so.
    if (before != Phase::Hidden && bench_.Connected() && bench_.Items().empty())
        itemLabel_->setText(QStringLiteral("No devices online"));
    if (treeItemsVersion_ != seenItemsVersion_) {
        treeItemsVersion_ = seenItemsVersion_;
        currentNode_ = kNoNode;
        BuildTree();
    }
    if (before == Phase::Reading && saveCsvAfterReading_) {
        saveCsvAfterReading_ = false;
        AskAndSaveCsv();
    }
}

void MainWindow::BuildTree() {
    bench_.SelectItem(nullptr);
    editor_->SetItem(nullptr, access_.Level(), bench_.Connected());
    // Cleared first, always: the nodes of records that are gone must not stay.
    if (bench_.Connected()) {
        tree_->Clear();
    } else {
        tree_->ShowNotConnected();
    }
    const ItemList& items = bench_.Items();
    if (!items.empty()) {
        tree_->Show(items, access_.Level());
        itemLabel_->setText(QtText(tree_->Tree().lastRootLabel));
    } else {
        itemLabel_->setText(bench_.Connected() ? QStringLiteral("No devices online") : QStringLiteral("Not connected"));
    }
    RefreshGrid();
}

void MainWindow::SelectNode(int absoluteIndex) {
    const ItemList& items = bench_.Items();
    if (absoluteIndex < 0 || items.empty()) return;
    // A device node carries no item: it selects the first one.
    const auto position = tree_->Tree().ItemAt(absoluteIndex);
    SelectItem(items[position.value_or(0)].get());
}

void MainWindow::SelectItem(MenuItemType* item) {
    bench_.SelectItem(item);
    itemLabel_->setText(QtText(item->deviceName + ": " + item->name));
    RefreshGrid();
    editor_->SetItem(item, access_.Level(), bench_.Connected());
    currentNode_ = item->deviceId;
}

void MainWindow::RefreshGrid() {
    if (watch_->Shown()) {
        watch_->DrawWatchView();
        return;
    }
    watch_->LeaveWatchView();
    UpdateWatchMenu();
    grid_->ShowInformation(InformationRows(bench_.CurrentItem()));
}

void MainWindow::UpdateWatchMenu() { watch_->UpdateMenu(); }

// The current item's value as the watch worker last handed it over; the editor
// drops it while the user types.
void MainWindow::ShowArrivedValue() {
    const auto text = bench_.TakeEditText();
    if (text && editor_->Item() != nullptr) editor_->ShowArrivedValue(QtText(*text));
}

void MainWindow::SaveCsvFile() {
    if (!bench_.ReadAllRegisters()) return;
    saveCsvAfterReading_ = true;
    FollowCapture();
}

void MainWindow::AskAndSaveCsv() {
    QFileDialog dialog(this, QStringLiteral("Save device data to CSV File"), QString(),
                       QStringLiteral("CSV files (*.CSV *.TXT)"));
    dialog.setObjectName(QStringLiteral("SaveCsvDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    if (const auto error = bench_.SaveCsv(dialog.selectedFiles().front().toStdString()))
        QMessageBox::critical(this, QStringLiteral("Error"), QtText(*error), QMessageBox::Ok);
}

void MainWindow::LoadCsvFile() {
    if (bench_.Connected()) return;
    QFileDialog dialog(this, QStringLiteral("Load CSV File"), QString(), QStringLiteral("CSV files (*.CSV *.TXT)"));
    dialog.setObjectName(QStringLiteral("LoadCsvDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    editor_->SetItem(nullptr, access_.Level(), false);
    if (!bench_.StartLoadOffline(dialog.selectedFiles().front().toStdString())) return;
    // The nodes of the released records go at once; the file's come when it is read.
    BuildTree();
    FollowCapture();
    FollowOfflineLoad();
}

void MainWindow::FollowOfflineLoad() {
    if (const auto perMille = bench_.OfflineLoadPerMille()) {
        status_->SetTransferText(QStringLiteral("Loading CSV file: %1 %").arg(*perMille / 10));
        return;
    }
    const auto result = bench_.TakeOfflineLoadResult();
    if (!result) return;
    status_->SetTransferText(QString());
    seenItemsVersion_ = treeItemsVersion_ = bench_.ItemsVersion();
    BuildTree();
    if (!result->ok) QMessageBox::critical(this, QStringLiteral("Error"), QtText(result->error), QMessageBox::Ok);
}

void MainWindow::ShowHelp() {
    // Failures are not reported: there is nothing the user could do about them here.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(setup_.manual.string())));
}

}  // namespace tessaline
