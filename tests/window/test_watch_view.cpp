// The watch view of the workbench window as a user drives it against the virtual
// bench through libcorvane.so: the rows of the three watch modes filling as values
// arrive, the refusals, the grid's popup menu, the log file, "Show" and the device
// error reports in the event list.
#include <sys/stat.h>

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "BenchSession.h"
#include "ModalDriver.h"
#include "RegisterValue.h"
#include "VirtualBus.h"
#include "WindowDriving.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/PasswordDialog.h"
#include "app/ui/ProcessSetup.h"
#include "app/ui/StatusIcons.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace testing::window;
using testing::MessageBoxCloser;
using testing::WhenModal;

// Long enough for several of the bench's 100 ms listen periods.
constexpr int kValueMs = 5000;

QTableWidget* Grid(QWidget& window) { return Child<QTableWidget>(window, "GridInfo"); }

// Row 0 is the headings.
QString Cell(QWidget& window, int row, int column) {
    QTableWidget* grid = Grid(window);
    const QTableWidgetItem* cell = row == 0 ? grid->horizontalHeaderItem(column) : grid->item(row - 1, column);
    return cell == nullptr ? QString() : cell->text();
}

int FilledRows(QWidget& window) {
    int rows = 0;
    while (rows < Grid(window)->rowCount() && !Cell(window, rows + 1, 0).isEmpty()) ++rows;
    return rows;
}

void SelectNode(QWidget& window, const char* label) {
    QTreeView* tree = Tree(window);
    const QModelIndex node = NodeNamed(tree, QString::fromLatin1(label));
    QVERIFY2(node.isValid(), label);
    tree->setCurrentIndex(node);
}

// The menu entries by their shortcuts' keys.
void PressCtrl(QWidget& window, Qt::Key key) {
    const char* entry = key == Qt::Key_I   ? "InsertWatch"
                        : key == Qt::Key_L ? "Listencurrentitem1"
                        : key == Qt::Key_P ? "ExtraItem"
                                           : "DeleteWatch";
    QCOMPARE(Action(window, entry)->shortcut(), QKeySequence(Qt::CTRL | key));
    Action(window, entry)->trigger();
}

void SelectGridRow(QWidget& window, int row) { Grid(window)->selectRow(row - 1); }

QAction* PopupEntry(QWidget& window, const char* name) {
    return Child<QMenu>(window, "WatchMenu")->findChild<QAction*>(QString::fromLatin1(name));
}

// The popup's entries as they are when it opens.
void PreparePopup(QWidget& window) { emit Child<QMenu>(window, "WatchMenu")->aboutToShow(); }

bool SetBenchValue(testing::BenchSession& session, std::uint8_t reg, std::int64_t value) {
    return session.OnBus(
        [&](bench::VirtualBus& bus) { return bus.DeviceAt(7)->SetValue(reg, bench::RegisterValue(value)); });
}

}  // namespace

class TestWatchView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::BenchSession> session_;
    std::unique_ptr<MainWindow> window_;

    // one-device.json loaded at User level: the device node, "Mixer speed" (register
    // 8) and "Mixer load" (register 9); the watch view is on after connecting.
    void OpenConnected() {
        session_ = StartBench("one-device.json");
        window_ = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window_);
        QVERIFY(Action(*window_, "ShowWatch")->isChecked());
    }

private slots:
    void initTestCase() { FixNumberFormat(); }

    void cleanup() {
        window_.reset();
        session_.reset();
    }

    // A listen row fills only with values somebody else asks for; poll and insert
    // rows ask themselves; rows of one record show the same values.
    void rowsOfTheThreeModesFollowTheBench() {
        OpenConnected();
        QWidget& window = *window_;
        QCOMPARE(Cell(window, 0, 0), QStringLiteral("Name"));
        QCOMPARE(Cell(window, 0, 3), QStringLiteral("Time"));
        QCOMPARE(Grid(window)->selectionMode(), QAbstractItemView::SingleSelection);
        QVERIFY(Action(window, "InsertWatch")->isEnabled());
        QVERIFY(!Action(window, "DeleteWatch")->isEnabled());

        DoubleClick(Tree(window), NodeNamed(Tree(window), QStringLiteral("Mixer speed")));
        SelectNode(window, "Mixer load");
        PressCtrl(window, Qt::Key_L);
        SelectNode(window, "Mixer speed");
        PressCtrl(window, Qt::Key_L);
        QCOMPARE(FilledRows(window), 2);
        QCOMPARE(Cell(window, 1, 0), QStringLiteral("Mixer load"));
        QCOMPARE(Cell(window, 1, 2), QStringLiteral("MIXER   :7 Load"));
        for (const int row : {1, 2}) {
            const int width = Grid(window)->fontMetrics().horizontalAdvance(Cell(window, row, 2));
            QVERIFY2(width < Grid(window)->columnWidth(2), qPrintable(QStringLiteral("%1 px, column %2").arg(width).arg(Grid(window)->columnWidth(2))));
        }
        QVERIFY(Action(window, "DeleteWatch")->isEnabled());
        QVERIFY(Action(window, "LogToFile")->isEnabled());

        // The current item's values reach its listen row; nobody asks for the load.
        QTRY_VERIFY_WITH_TIMEOUT(!Cell(window, 2, 3).isEmpty(), kValueMs);
        const QString firstTime = Cell(window, 2, 3);
        QCOMPARE(Cell(window, 2, 1), QStringLiteral("1500"));
        QTRY_VERIFY_WITH_TIMEOUT(Cell(window, 2, 3) != firstTime, kValueMs);
        QCOMPARE(Cell(window, 1, 1), QString());
        QCOMPARE(Cell(window, 1, 3), QString());

        SelectNode(window, "Mixer load");
        PressCtrl(window, Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(!Cell(window, 3, 3).isEmpty(), kValueMs);
        QCOMPARE(Cell(window, 3, 1), QStringLiteral("42"));
        PressCtrl(window, Qt::Key_I);
        QCOMPARE(FilledRows(window), 4);

        QVERIFY(SetBenchValue(*session_, 9, 77));
        for (const int row : {1, 3, 4}) {
            QTRY_COMPARE_WITH_TIMEOUT(Cell(window, row, 1), QStringLiteral("77"), kValueMs);
            QVERIFY(!Cell(window, row, 3).isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(Child<MainStatusBar>(window, "StatusBar")->LoadText() != " CAN load:0msg/sec" &&
                                     Child<MainStatusBar>(window, "StatusBar")->LoadText().startsWith(" CAN load:"),
                                 kValueMs);
        QVERIFY(Child<MainStatusBar>(window, "StatusBar")->LoadText().endsWith(QStringLiteral("msg/sec")));
    }

    void aMenuNodeAndTheNinthRowAreRefused() {
        OpenConnected();
        QWidget& window = *window_;
        MessageBoxCloser boxes;
        SelectNode(window, "MIXER   :7");
        PressCtrl(window, Qt::Key_I);
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("This is menu item. You can not watch it.")});
        QCOMPARE(FilledRows(window), 0);

        SelectNode(window, "Mixer load");
        for (int i = 0; i < 8; ++i) PressCtrl(window, Qt::Key_P);
        QCOMPARE(FilledRows(window), 8);
        PressCtrl(window, Qt::Key_L);
        QCOMPARE(boxes.Texts().size(), 2);
        QCOMPARE(boxes.Texts().back(), QStringLiteral("Maximum 8 registers can be watched at a time!"));
        QCOMPARE(boxes.Icons().back(), QMessageBox::Critical);
        QCOMPARE(window_->Bench().WatchRows().size(), std::size_t{8});
    }

    // "Selected to Chart" only while the chart shows and below row 1; "Delete selected"
    // from the popup and from Ctrl+D; the log file written while rows stream.
    void thePopupMovesAndDeletesRowsAndTheLogFills() {
        OpenConnected();
        QWidget& window = *window_;
        SelectNode(window, "Mixer speed");
        PressCtrl(window, Qt::Key_I);
        SelectNode(window, "Mixer load");
        PressCtrl(window, Qt::Key_I);
        SelectNode(window, "Mixer speed");
        PressCtrl(window, Qt::Key_L);
        QTRY_VERIFY_WITH_TIMEOUT(!Cell(window, 2, 3).isEmpty(), kValueMs);

        PreparePopup(window);
        QVERIFY(!PopupEntry(window, "PopDelete")->isEnabled());
        SelectGridRow(window, 2);
        PreparePopup(window);
        QVERIFY(PopupEntry(window, "PopDelete")->isEnabled());
        QVERIFY(!PopupEntry(window, "ToChart")->isEnabled());
        // What the chart window does when it opens.
        const_cast<Workbench&>(window_->Bench()).SetChartVisible(true);
        SelectGridRow(window, 1);
        PreparePopup(window);
        QVERIFY(!PopupEntry(window, "ToChart")->isEnabled());
        SelectGridRow(window, 2);
        PreparePopup(window);
        QVERIFY(PopupEntry(window, "ToChart")->isEnabled());
        PopupEntry(window, "ToChart")->trigger();
        QCOMPARE(Cell(window, 1, 0), QStringLiteral("Mixer load"));
        QCOMPARE(Cell(window, 2, 0), QStringLiteral("Mixer speed"));
        QCOMPARE(Cell(window, 1, 3), QString());  // until its next value
        QTRY_VERIFY_WITH_TIMEOUT(!Cell(window, 1, 3).isEmpty(), kValueMs);

        const fs::path log = fs::current_path() / "watch.ASC";
        WhenModal<QFileDialog> save([&](QFileDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Save log data to file"));
            dialog->selectFile(QString::fromStdString(log.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        Action(window, "LogToFile")->trigger();
        QCOMPARE(save.Seen(), 1);
        QVERIFY(Action(window, "LogToFile")->isChecked());
        QVERIFY(window_->Bench().Logging());
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(log) && fs::file_size(log) > 0, kValueMs);

        SelectGridRow(window, 3);
        PopupEntry(window, "PopDelete")->trigger();
        QCOMPARE(FilledRows(window), 2);
        QVERIFY(Grid(window)->selectedItems().isEmpty());
        SelectGridRow(window, 1);
        PressCtrl(window, Qt::Key_D);
        QCOMPARE(FilledRows(window), 1);
        QCOMPARE(Cell(window, 1, 0), QStringLiteral("Mixer speed"));
        // Ctrl+D with nothing selected deletes nothing.
        PressCtrl(window, Qt::Key_D);
        QCOMPARE(FilledRows(window), 1);

        // Unchecking "Show" ends logging and the watch; checking it again shows no rows.
        Action(window, "ShowWatch")->trigger();
        QVERIFY(!window_->Bench().Logging());
        QVERIFY(!Action(window, "LogToFile")->isChecked());
        QVERIFY(window_->Bench().WatchRows().empty());
        QCOMPARE(Cell(window, 0, 0), QStringLiteral("Parameter"));
        QCOMPARE(Grid(window)->selectionMode(), QAbstractItemView::NoSelection);
        QVERIFY(!Action(window, "InsertWatch")->isEnabled());
        Action(window, "ShowWatch")->trigger();
        QCOMPARE(Cell(window, 0, 0), QStringLiteral("Name"));
        QCOMPARE(FilledRows(window), 0);
        QVERIFY(!Action(window, "DeleteWatch")->isEnabled());
    }

    // After each change of the list nothing is highlighted, so a highlighted row is
    // always the one Ctrl+D deletes.
    void aChangeOfTheListLeavesNoRowHighlighted() {
        OpenConnected();
        QWidget& window = *window_;
        SelectNode(window, "Mixer speed");
        for (int i = 0; i < 3; ++i) PressCtrl(window, Qt::Key_L);
        QTableWidget* grid = Grid(window);
        const auto clickRow = [&](int row) {
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row - 1, 0)).center());
        };
        clickRow(2);
        QVERIFY(!grid->selectedItems().isEmpty());
        PressCtrl(window, Qt::Key_P);
        QVERIFY(grid->selectedItems().isEmpty());
        QCOMPARE(FilledRows(window), 4);

        clickRow(3);
        PressCtrl(window, Qt::Key_D);
        QCOMPARE(FilledRows(window), 3);
        QVERIFY(grid->selectedItems().isEmpty());
        clickRow(1);
        PressCtrl(window, Qt::Key_D);
        QCOMPARE(FilledRows(window), 2);
        QVERIFY(grid->selectedItems().isEmpty());
    }

    // A wrong password drops the level to User: the rows of what User level hides go,
    // with or without a current item, and the rest stay.
    void aLowerLevelRemovesTheRowsItHides() {
        session_ = StartBench("one-device.json", "[Permisions]\nCurrent=1\n[Password]\nPermissions=PRv53wd\n");
        window_ = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window_);
        QWidget& window = *window_;
        SelectNode(window, "Service limit");
        PressCtrl(window, Qt::Key_I);
        SelectNode(window, "Mixer speed");
        PressCtrl(window, Qt::Key_I);
        SelectNode(window, "Service limit");
        PressCtrl(window, Qt::Key_P);
        QCOMPARE(FilledRows(window), 3);
        QCOMPARE(window_->Bench().CurrentItem(), nullptr);

        WhenModal<PasswordDialog> password([](PasswordDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edPassword")), QStringLiteral("wrong"));
            dialog->accept();
        });
        Action(window, "aPassword")->trigger();
        QCOMPARE(password.Seen(), 1);
        QCOMPARE(window_->Level(), AccessLevel::User);
        QCOMPARE(FilledRows(window), 1);
        QCOMPARE(Cell(window, 1, 0), QStringLiteral("Mixer speed"));
        QCOMPARE(window_->Bench().WatchRows().size(), std::size_t{1});
    }

    // "Log to file" cancelled stays checked with nothing logged; choosing it again unchecks it.
    void aCancelledLogDialogLeavesTheEntryChecked() {
        OpenConnected();
        QWidget& window = *window_;
        SelectNode(window, "Mixer speed");
        PressCtrl(window, Qt::Key_I);
        WhenModal<QFileDialog> cancel([](QFileDialog* dialog) { QMetaObject::invokeMethod(dialog, "reject"); });
        Action(window, "LogToFile")->trigger();
        QCOMPARE(cancel.Seen(), 1);
        QVERIFY(Action(window, "LogToFile")->isChecked());
        QVERIFY(!window_->Bench().Logging());
        Action(window, "LogToFile")->trigger();
        QVERIFY(!Action(window, "LogToFile")->isChecked());
    }

    // A FIFO that nobody reads is refused at once with the reason, instead of
    // holding the window until a reader comes.
    void aLogToAFifoWithoutReaderIsRefused() {
        OpenConnected();
        QWidget& window = *window_;
        SelectNode(window, "Mixer speed");
        PressCtrl(window, Qt::Key_I);
        const fs::path fifo = fs::current_path() / "pipe.ASC";
        fs::remove(fifo);
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        MessageBoxCloser boxes;
        WhenModal<QFileDialog> save([&](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(fifo.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        Action(window, "LogToFile")->trigger();
        QCOMPARE(save.Seen(), 1);
        QTRY_VERIFY(!boxes.Texts().isEmpty() && boxes.Texts().back().contains(QStringLiteral("no program is reading")));
        QVERIFY(!window_->Bench().Logging());
        fs::remove(fifo);
    }

    // The user's last choice of "Show" holds over a disconnect.
    void showComesBackOnConnectOnlyWhenLeftChecked() {
        OpenConnected();
        QWidget& window = *window_;
        Action(window, "Disconnect1")->trigger();
        QVERIFY(!Action(window, "ShowWatch")->isChecked());
        CONNECT_AND_LOAD_ONE(*window_);
        QVERIFY(Action(window, "ShowWatch")->isChecked());
        Action(window, "ShowWatch")->trigger();
        Action(window, "Disconnect1")->trigger();
        CONNECT_AND_LOAD_ONE(*window_);
        QVERIFY(!Action(window, "ShowWatch")->isChecked());
        QCOMPARE(Cell(window, 0, 0), QStringLiteral("Parameter"));
    }

    // A raised error bit: its named line, red, with the device as its source.
    void aRaisedErrorBitShowsItsNamedRedRow() {
        OpenConnected();
        QWidget& window = *window_;
        const QString line = QStringLiteral("Jammed;Mixer blade jammed");
        session_->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(7)->RaiseErrors(0x0001); });
        QTRY_VERIFY_WITH_TIMEOUT(HasEvent(window, line), kValueMs);
        const EventRow row = EventRows(window).front();
        QCOMPARE(row.message, line);
        QCOMPARE(row.source, QStringLiteral("MIXER   :7"));
        QCOMPARE(row.status.cacheKey(), StatusIcon(2).cacheKey());
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::TestWatchView)
#include "test_watch_view.moc"
