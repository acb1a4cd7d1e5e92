#include "app/ui/ScreenshotTour.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QDialog>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <cstdio>

#include "app/ui/DeviceTree.h"
#include "app/ui/MainWindow.h"

namespace tessaline {

namespace {

constexpr int kStepMs = 100;
constexpr int kGiveUpTicks = 600;  // a minute
constexpr int kChartTicks = 60;    // most of a period of the bench's speed sine

}  // namespace

ScreenshotTour::ScreenshotTour(MainWindow& window, const QString& folder)
    : QObject(&window), window_(window), folder_(folder) {
    QDir().mkpath(folder_);
    timer_.setInterval(kStepMs);
    connect(&timer_, &QTimer::timeout, this, &ScreenshotTour::Next);
    timer_.start();
}

void ScreenshotTour::Grab(QWidget* widget, const QString& name) {
    const QString file = QDir(folder_).filePath(name);
    if (!widget->grab().save(file)) std::fprintf(stderr, "tessaline: cannot write %s\n", qPrintable(file));
}

// The first register into the watch view and moved to row 1 ("Selected to Chart"),
// and the chart shown for it.
void ScreenshotTour::StartChart() {
    Workbench& bench = window_.Bench();
    auto* tree = window_.findChild<DeviceTree*>(QStringLiteral("TreeViewMain"));
    const auto first = tree->Tree().ItemAt(1);
    if (first && bench.AddWatchItem(kWatchInsert, *bench.Items()[*first]))
        bench.MoveToTop(static_cast<int>(bench.WatchRows().size()));
    window_.findChild<QAction*>(QStringLiteral("Charts1"))->trigger();
    step_ = Step::Charting;
    waited_ = 0;
}

// The "CAN debugger" with "Add to list" ticked, listing what the bench sends.
void ScreenshotTour::StartCapturing() {
    window_.findChild<QAction*>(QStringLiteral("Debugger"))->trigger();
    window_.findChild<QCheckBox*>(QStringLiteral("cbDebug"))->setChecked(true);
    step_ = Step::Capturing;
    waited_ = 0;
}

// Registers of the first devices into the watch view: the selected setpoint listened
// to as the current item, the others inserted so that their devices send them.
void ScreenshotTour::WatchRegisters() {
    auto* tree = window_.findChild<DeviceTree*>(QStringLiteral("TreeViewMain"));
    const QModelIndex current = tree->currentIndex();
    window_.findChild<QAction*>(QStringLiteral("ShowWatch"))->trigger();
    window_.findChild<QAction*>(QStringLiteral("Listencurrentitem1"))->trigger();
    auto* insert = window_.findChild<QAction*>(QStringLiteral("InsertWatch"));
    int added = 1;
    for (int index = 0; added < 6; ++index) {
        const QModelIndex node = tree->NodeAt(index);
        if (!node.isValid()) break;
        if (!node.parent().isValid() || tree->model()->hasChildren(node) || node == current) continue;
        tree->setCurrentIndex(node);
        insert->trigger();
        ++added;
    }
    tree->setCurrentIndex(current);
}

// Outside the timer's slot: a timer does not fire again while its slot runs a dialog.
void ScreenshotTour::OpenModal(const char* actionName) {
    QTimer::singleShot(0, window_.findChild<QAction*>(QString::fromLatin1(actionName)), &QAction::trigger);
}

bool ScreenshotTour::GrabModal(QDialog* modal, const char* name) {
    if (modal == nullptr) return false;
    Grab(modal, QString::fromLatin1(name));
    modal->reject();
    return true;
}

// "Errors" / "List all available", then "Show active": the catalogue in green, the
// active errors in red above it.
void ScreenshotTour::ListErrors() {
    window_.findChild<QAction*>(QStringLiteral("ListAll"))->trigger();
    window_.findChild<QAction*>(QStringLiteral("Showactive1"))->trigger();
}

// The window with its event list pulled up over most of it, then as it was.
void ScreenshotTour::GrabWithTallEventList(const char* name) {
    auto* splitter = window_.findChild<QSplitter*>(QStringLiteral("Splitter1"));
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    constexpr int kUpperShown = 90;
    splitter->setSizes({kUpperShown, total - kUpperShown});
    Grab(&window_, QString::fromLatin1(name));
    splitter->setSizes(sizes);
}

QString ScreenshotTour::CsvPath() const { return scratch_.filePath(QStringLiteral("bench.csv")); }

void ScreenshotTour::Next() {
    using Phase = Workbench::Phase;
    if (++waited_ > kGiveUpTicks) {
        std::fprintf(stderr, "tessaline: the screenshot tour gave up at step %d\n", static_cast<int>(step_));
        step_ = Step::Done;
    }
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    switch (step_) {
        case Step::Options: {
            if (modal != nullptr) {
                Grab(modal, QStringLiteral("options.png"));
                modal->reject();
                step_ = Step::Password;
                OpenModal("aPassword");
                return;
            }
            if (!modalOpened_) {
                modalOpened_ = true;
                OpenModal("Options1");
            }
            return;
        }
        case Step::Password:
            if (!GrabModal(modal, "password.png")) return;
            step_ = Step::About;
            OpenModal("mAbout");
            return;
        case Step::About:
            if (!GrabModal(modal, "about.png")) return;
            step_ = Step::Connect;
            return;
        case Step::Connect:
            if (modal != nullptr) return;
            step_ = Step::Connecting;
            window_.findChild<QAction*>(QStringLiteral("Connect"))->trigger();
            return;
        case Step::Connecting: {
            const Phase phase = window_.Bench().CurrentPhase();
            auto* scan = window_.findChild<QWidget*>(QStringLiteral("MenuForm"));
            if (phase == Phase::Choosing) {
                if (++choosingTicks_ < 3) return;  // the list and the buttons drawn
                Grab(scan, QStringLiteral("devices-choose.png"));
                scan->findChild<QPushButton*>(QStringLiteral("btLoadAll"))->click();
            } else if (phase == Phase::Loading && !scanGrabbed_ && waited_ > 5) {
                Grab(scan, QStringLiteral("devices-scan.png"));
                scanGrabbed_ = true;
            } else if (phase == Phase::Hidden && window_.Bench().Connected() && !window_.Bench().Items().empty()) {
                step_ = Step::Loaded;
            }
            return;
        }
        case Step::Loaded:
            // Every register once, as "Save to CSV" does; the file is not wanted.
            QTimer::singleShot(0, window_.findChild<QAction*>(QStringLiteral("SaveCSV")), &QAction::trigger);
            step_ = Step::Reading;
            return;
        case Step::Reading:
            if (modal == nullptr) return;
            modal->reject();
            step_ = Step::Browsing;
            waited_ = 0;
            {
                auto* tree = window_.findChild<DeviceTree*>(QStringLiteral("TreeViewMain"));
                tree->expandAll();
                tree->setFocus();
                // The first device's second register, a setpoint the user may write.
                constexpr int kSetpoint = 2;
                tree->setCurrentIndex(tree->model()->index(1, 0, tree->model()->index(0, 0)));
                window_.SelectNode(kSetpoint);
                // The register's description shows while the watch view is off.
                auto* show = window_.findChild<QAction*>(QStringLiteral("ShowWatch"));
                if (show->isChecked()) show->trigger();
            }
            return;
        case Step::Browsing:
            if (waited_ < 15) return;  // the value arrives, the event list settles
            Grab(&window_, QStringLiteral("main-window.png"));
            ListErrors();
            step_ = Step::Errors;
            waited_ = 0;
            return;
        case Step::Errors:
            if (waited_ < 3) return;  // the rows drawn
            GrabWithTallEventList("device-errors.png");
            step_ = Step::Watching;
            waited_ = 0;
            WatchRegisters();
            return;
        case Step::Watching:
            if (waited_ < 20) return;  // a few GUI updates of the streaming rows
            Grab(&window_, QStringLiteral("watch-view.png"));
            StartChart();
            return;
        case Step::Charting:
            if (waited_ < kChartTicks) return;
            Grab(window_.findChild<QWidget*>(QStringLiteral("ChartForm")), QStringLiteral("chart.png"));
            window_.findChild<QWidget*>(QStringLiteral("ChartForm"))->close();
            StartCapturing();
            return;
        case Step::Capturing: {
            if (waited_ < 15) return;  // the listened register's values and the error reports
            auto* debugger = window_.findChild<QWidget*>(QStringLiteral("FrmDebug"));
            Grab(debugger, QStringLiteral("debugger.png"));
            debugger->close();
            OpenModal("IDprogrammer1");
            step_ = Step::IdProgrammer;
            return;
        }
        case Step::IdProgrammer:
            if (!GrabModal(modal, "id-programmer.png")) return;
            step_ = Step::Offline;
            return;
        case Step::Offline: {
            if (modal != nullptr) return;
            // What "Save to CSV" would write, loaded back once disconnected.
            if (const auto error = window_.Bench().SaveCsv(CsvPath().toStdString()))
                std::fprintf(stderr, "tessaline: %s\n", error->c_str());
            window_.findChild<QAction*>(QStringLiteral("Disconnect1"))->trigger();
            QTimer::singleShot(0, window_.findChild<QAction*>(QStringLiteral("LoadCSV")), &QAction::trigger);
            step_ = Step::OfflineLoading;
            return;
        }
        case Step::OfflineLoading: {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // The dialog leaves the name box alone while the box has the focus.
                if (QWidget* focused = dialog->focusWidget()) focused->clearFocus();
                dialog->selectFile(CsvPath());
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                return;
            }
            // Loading the file drops the current item, which survived the disconnect;
            // the rows come once the file has been read.
            if (modal != nullptr || window_.Bench().CurrentItem() != nullptr) return;
            if (window_.Bench().OfflineLoadPerMille() || window_.Bench().Items().empty()) return;
            auto* tree = window_.findChild<DeviceTree*>(QStringLiteral("TreeViewMain"));
            tree->expandAll();
            // The same setpoint as before, its value from the file.
            constexpr int kSetpoint = 2;
            tree->setCurrentIndex(tree->model()->index(1, 0, tree->model()->index(0, 0)));
            tree->scrollToTop();
            window_.SelectNode(kSetpoint);
            Grab(&window_, QStringLiteral("offline-csv.png"));
            step_ = Step::Done;
            return;
        }
        case Step::Done:
            timer_.stop();
            window_.close();
            return;
    }
}

}  // namespace tessaline
