// Every menu caption, dialog title and window title of the running workbench appears
// in the user manual among the program's own words. The window runs offscreen on the
// virtual bench at the Advanced level: its menu tree is read as it is built, every
// entry is chosen once while disconnected and once while connected, whatever dialog
// opens is recorded and closed, and the access level is changed in the "Options"
// dialog, so the titles come from the program itself and not from a list kept here.
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <set>

#include "ManualPages.h"
#include "ModalDriver.h"
#include "WindowDriving.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProcessSetup.h"

namespace tessaline {
namespace {

using namespace testing::window;
using Phase = Workbench::Phase;

constexpr int kIdleMs = 30000;

QString Caption(const QString& text) {
    QString caption = text;
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    caption.remove(QLatin1Char('&'));
    return caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
}

// Every title any widget is given while it lives.
class TitleRecorder : public QObject {
public:
    TitleRecorder() { qApp->installEventFilter(this); }
    ~TitleRecorder() override { qApp->removeEventFilter(this); }
    const QSet<QString>& Titles() const { return titles_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowTitleChange && watched->isWidgetType()) {
            const QString title = static_cast<QWidget*>(watched)->windowTitle();
            if (!title.isEmpty()) titles_.insert(title);
        }
        return false;
    }

private:
    QSet<QString> titles_;
};

// Closes every modal dialog as soon as it shows, as a user who cancels would.
class DialogCloser {
public:
    DialogCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            if (auto* box = qobject_cast<QMessageBox*>(dialog); box && box->button(QMessageBox::Ok)) {
                box->button(QMessageBox::Ok)->click();
                return;
            }
            dialog->reject();
        });
    }
    void Start() { timer_.start(); }
    void Stop() { timer_.stop(); }

private:
    QTimer timer_;
};

// What "Show help" asks the desktop to open, instead of a browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

struct MenuEntry {
    QAction* action;
    std::vector<QAction*> menus;  // the menu actions above it, outermost first
};

void CollectEntries(const QList<QAction*>& actions, std::vector<QAction*> menus, std::vector<MenuEntry>& entries) {
    for (QAction* action : actions) {
        if (action->isSeparator()) continue;
        if (QMenu* submenu = action->menu()) {
            std::vector<QAction*> inner = menus;
            inner.push_back(action);
            CollectEntries(submenu->actions(), inner, entries);
            continue;
        }
        entries.push_back({action, menus});
    }
}

}  // namespace

class TestManualWindow : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TitleRecorder> titles_;
    DialogCloser closer_;
    std::vector<MenuEntry> entries_;
    std::set<QAction*> chosen_;

    bool Reachable(const MenuEntry& entry) const {
        if (!entry.action->isEnabled() || !entry.action->isVisible()) return false;
        for (const QAction* menu : entry.menus) {
            if (!menu->isEnabled()) return false;
        }
        return true;
    }

    // Until a tick of the window's timer that began after the command ends with the
    // window at rest: no scan, load, reading or transfer, no dialog. Whatever a
    // command leaves for later (the file dialog after a reading, a message) comes in
    // such a tick. A scan that lets the user choose is answered with "Load All".
    bool WaitUntilIdle() {
        bool rested = false;
        const auto tick = connect(&window_->TickTimer(), &QTimer::timeout, this, [this, &rested] {
            const Workbench& bench = window_->Bench();
            if (bench.CurrentPhase() == Phase::Choosing) {
                Child<QPushButton>(*window_, "btLoadAll")->click();
                return;
            }
            rested = bench.CurrentPhase() == Phase::Hidden && !bench.DataFile().Running() &&
                     QApplication::activeModalWidget() == nullptr;
        });
        const bool done = QTest::qWaitFor([&rested] { return rested; }, kIdleMs);
        disconnect(tick);
        return done;
    }

    // The first register of the first device, double-clicked, unless a register is
    // selected already.
    void SelectARegister() {
        QTreeView* tree = Tree(*window_);
        const QAbstractItemModel* model = tree->model();
        const QModelIndex current = tree->currentIndex();
        if (current.isValid() && current.parent().isValid() && !model->hasChildren(current)) return;
        if (model->rowCount() == 0 || model->rowCount(model->index(0, 0)) == 0) return;
        DoubleClick(tree, model->index(0, 0, model->index(0, 0)));
    }

    // Chooses the entry as a user would, when it can be reached; a check mark is
    // put back as it was.
    void Choose(const MenuEntry& entry) {
        if (!Reachable(entry)) return;
        chosen_.insert(entry.action);
        const bool checked = entry.action->isChecked();
        entry.action->trigger();
        QVERIFY2(WaitUntilIdle(), qPrintable(entry.action->text()));
        if (entry.action->isCheckable() && entry.action->isChecked() != checked && entry.action->isEnabled()) {
            entry.action->trigger();
            QVERIFY2(WaitUntilIdle(), qPrintable(entry.action->text()));
        }
    }

    void ChooseEveryEntry(bool connected) {
        for (const MenuEntry& entry : entries_) {
            if (window_->Bench().Connected() != connected) {
                (connected ? window_->Menu().connect : window_->Menu().disconnect)->trigger();
                QVERIFY(WaitUntilIdle());
                QVERIFY(window_->Bench().Connected() == connected);
            }
            if (connected) SelectARegister();
            Choose(entry);
            if (QTest::currentTestFailed()) return;
        }
    }

    // Through the "Options" dialog, as a user changes the level.
    void ChooseLevel(const char* button) {
        testing::WhenModal<QDialog> choose([button](QDialog* options) {
            Child<QRadioButton>(*options, button)->setChecked(true);
            Child<QPushButton>(*options, "btOK")->click();
        });
        window_->Menu().options->trigger();
        QCOMPARE(choose.Seen(), 1);
    }

private slots:
    void initTestCase() { FixNumberFormat(); }

    void everyCaptionAndTitleIsInTheManual() {
        const testing::Manual manual(MANUAL_DIR);
        auto session = StartBench("walk-bench.json", "[Permisions]\nCurrent=2\n[Password]\nPermissions=eBxq41u\n");
        UrlCatcher help;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &help, "Open");
        titles_ = std::make_unique<TitleRecorder>();
        // As the program sets it up: the manual copied beside it.
        window_ = std::make_unique<MainWindow>(MainWindowSetup{std::filesystem::current_path(), ProgramDirectory(),
                                                               ProgramVersionText(),
                                                               ProgramFolder() / "manual" / "index.html"});
        window_->show();

        QSet<QString> captions;
        for (const QMenu* menu : window_->findChildren<QMenu*>()) {
            if (!menu->title().isEmpty()) captions << Caption(menu->title());
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) captions << Caption(action->text());
            }
        }
        CollectEntries(window_->menuBar()->actions(), {}, entries_);
        for (QAction* action : window_->actions()) entries_.push_back({action, {}});
        for (const MenuEntry& entry : entries_) captions << Caption(entry.action->text());
        QVERIFY(entries_.size() > 1);

        closer_.Start();
        ChooseEveryEntry(false);
        if (QTest::currentTestFailed()) return;
        ChooseEveryEntry(true);
        if (QTest::currentTestFailed()) return;
        closer_.Stop();
        for (const char* level : {"rbService", "rbUser", "rbAdvanced"}) {
            ChooseLevel(level);
            if (QTest::currentTestFailed()) return;
        }
        window_->close();
        window_.reset();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

        QStringList missed;
        for (const MenuEntry& entry : entries_) {
            if (!chosen_.contains(entry.action)) missed << Caption(entry.action->text());
        }
        QVERIFY2(missed.isEmpty(), qPrintable("never available, so never tried: " + missed.join(QStringLiteral(", "))));
        QVERIFY2(!help.opened.isEmpty(), "Show help opened nothing");
        QVERIFY2(std::filesystem::is_regular_file(help.opened.front().toLocalFile().toStdString()),
                 qPrintable("Show help opened " + help.opened.front().toString() + ", which is not there"));

        QStringList undocumented;
        for (const QString& text : captions + titles_->Titles()) {
            if (!manual.ProgramWords().contains(text.toStdString())) undocumented << QLatin1Char('"') + text + QLatin1Char('"');
        }
        undocumented.sort();
        QVERIFY2(undocumented.isEmpty(),
                 qPrintable("not in the manual as <b> or <q>: " + undocumented.join(QStringLiteral(", "))));
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::TestManualWindow)
#include "test_manual_window.moc"
