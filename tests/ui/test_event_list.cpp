// The event list and the status bar, also fed through the user port from workers.
#include <QFileDialog>
#include <QLabel>
#include <QRegularExpression>
#include <QTime>
#include <QtTest>
#include <thread>

#include "app/AtomicFile.h"
#include "app/ui/EventList.h"
#include "app/ui/GuiUserPort.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/StatusIcons.h"
#include "ModalDriver.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {

namespace {

// Reads a cell of a top-level row; row 0 holds the newest event.
QString Cell(const EventList& list, int row, int column) { return list.topLevelItem(row)->text(column); }

bool HasIcon(const EventList& list, int row, int status) {
    // The icons are compared as rendered 16-pixel images rather than as icon objects.
    return list.topLevelItem(row)->icon(0).pixmap(16).toImage() == StatusIcon(status).pixmap(16).toImage();
}

}  // namespace

class EventListTest : public QObject {
    Q_OBJECT

private slots:
    void aRowShowsBallTimeSourceAndMessageNewestFirst() {
        EventList list;
        QCOMPARE(list.objectName(), QStringLiteral("ListView"));
        QCOMPARE(list.headerItem()->text(0), QStringLiteral("OK"));
        QCOMPARE(list.headerItem()->text(1), QStringLiteral("Time"));
        QCOMPARE(list.headerItem()->text(2), QStringLiteral("Source"));
        QCOMPARE(list.headerItem()->text(3), QStringLiteral("Message"));
        QCOMPARE(list.focusPolicy(), Qt::ClickFocus);

        // The clock is read before adding, so the time column can be checked to within two
        // seconds.
        const QTime before = QTime::currentTime();
        list.AddEvent(kEventSuccess, 12, QStringLiteral("Connected"));
        // Names are set only after the first event, so that row keeps ":12" with no name; rows
        // added later show the name as returned, trailing spaces included, then the source number.
        list.SetSourceNames([](std::uint8_t source) { return source == 12 ? std::string("Pump    ") : std::string(); });
        list.AddEvent(kEventDisconnected, 12, QStringLiteral("Disconnected"));
        list.AddEvent(kEventError, kSourceUser, QStringLiteral("No connection"));
        // With a names callback that returns empty text, the adapter shows only ":253", and a
        // status of 3 still gets its own icon.
        list.AddEvent(3, kSourceAdapter, QStringLiteral("grey"));

        QCOMPARE(list.topLevelItemCount(), 4);
        const struct {
            int status;
            QString source;
            QString message;
        } rows[] = {{3, ":253", "grey"}, {2, "User:255", "No connection"}, {1, "Pump    :12", "Disconnected"},
                    {0, ":12", "Connected"}};
        for (int row = 0; row < 4; ++row) {
            QVERIFY2(HasIcon(list, row, rows[row].status), qPrintable(rows[row].message));
            QVERIFY(Cell(list, row, 0).isEmpty());
            QCOMPARE(Cell(list, row, 2), rows[row].source);
            QCOMPARE(Cell(list, row, 3), rows[row].message);
        }
        // The newest row must not match the error icon, which shows that HasIcon tells the icons
        // apart.
        QVERIFY(!HasIcon(list, 0, 2));
        const QTime shown = QTime::fromString(Cell(list, 1, 1), QStringLiteral("HH:mm:ss"));
        QVERIFY2(shown.isValid(), qPrintable(Cell(list, 1, 1)));
        QVERIFY(qAbs(shown.secsTo(before)) <= 2);
    }

    // A twelve-hour desktop's times keep their AM and PM in view.
    void theTimeColumnShowsTheWholeTime() {
        // A twelve-hour locale is passed in directly, so the test does not depend on the desktop's
        // settings.
        EventList list(nullptr, QLocale(QLocale::English, QLocale::UnitedStates));
        list.AddEvent(kEventSuccess, kSourceUser, QStringLiteral("Connected"));
        const QString time = Cell(list, 0, 1);
        QVERIFY2(QRegularExpression(QStringLiteral("^1?[0-9]:[0-5][0-9]:[0-5][0-9] [AP]M$")).match(time).hasMatch(),
                 qPrintable(time));
        // The widest twelve-hour time must fit in the time column's width.
        const int widest = list.fontMetrics().horizontalAdvance(QStringLiteral("10:58:58 PM"));
        QVERIFY2(widest < list.columnWidth(1), qPrintable(QStringLiteral("%1 px in %2").arg(widest).arg(list.columnWidth(1))));
    }

    void theAdapterIsNamedUntilTheWindowGivesTheDeviceNames() {
        EventList list;
        list.AddEvent(kEventError, kSourceAdapter, QStringLiteral("Bus off"));
        // Before any names callback is set, the adapter's source reads "USBCAN:253".
        QCOMPARE(Cell(list, 0, 2), QStringLiteral("USBCAN:253"));
    }

    void keepsTheNewest9999Rows() {
        EventList list;
        for (int i = 0; i < 10000; ++i) list.AddEvent(kEventSuccess, kSourceUser, QString::number(i));
        // Adding 10000 events keeps 9999: event "0" is dropped, so the last row holds "1" and row
        // 0 holds "9999".
        QCOMPARE(list.topLevelItemCount(), 9999);
        QCOMPARE(Cell(list, 0, 3), QStringLiteral("9999"));
        QCOMPARE(Cell(list, 9998, 3), QStringLiteral("1"));
        list.ClearList();
        QCOMPARE(list.topLevelItemCount(), 0);
    }

    void savingWritesOneLinePerRowNewestFirst() {
        testing::TempWorkDir dir;
        EventList list;
        // SaveTo returns an empty optional on success, so the negated check expects success; an
        // empty list still writes an empty file.
        QVERIFY(!list.SaveTo(dir.path() / "empty.txt"));
        QCOMPARE(ReadWholeFile(dir.path() / "empty.txt"), std::string());

        list.AddEvent(kEventSuccess, kSourceUser, QStringLiteral("Connected"));
        list.AddEvent(kEventError, kSourceUser, QStringLiteral("No connection"));
        // Each row is saved as time;source;message ending in CRLF, newest first, using the times
        // the list shows.
        const std::string expected = (Cell(list, 0, 1) + ";User:255;No connection\r\n" + Cell(list, 1, 1) +
                                      ";User:255;Connected\r\n")
                                         .toStdString();
        // The old file is longer than the new text, so any leftover tail would show in the
        // comparison below.
        dir.WriteFile("events.txt", "an older and longer file that is emptied first\r\n");
        QVERIFY(!list.SaveTo(dir.path() / "events.txt"));
        QCOMPARE(ReadWholeFile(dir.path() / "events.txt"), expected);

        // A path in a folder that does not exist returns an error value.
        QVERIFY(list.SaveTo(dir.path() / "no-folder" / "events.txt").has_value());
    }

    void saveListAsksForTheFileAndAddsTheExtension() {
        testing::TempWorkDir dir;
        EventList list;
        list.AddEvent(kEventError, kSourceUser, QStringLiteral("No connection"));
        QString title;
        // The handler runs on each file dialog that opens modally, and Seen counts them.
        testing::WhenModal<QFileDialog> answer([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            dialog->selectFile(QString::fromStdString((dir.path() / "log").string()));
            QMetaObject::invokeMethod(dialog, "accept");  // the Save button's slot
        });
        list.SaveWithDialog();
        QCOMPARE(answer.Seen(), 1);
        QCOMPARE(title, QStringLiteral("Save error list to file"));
        // Choosing "log" saves to "log.TXT", with the upper-case extension added, and the file
        // holds exactly SavedText.
        QCOMPARE(ReadWholeFile(dir.path() / "log.TXT"), list.SavedText().toStdString());

        // Cancelling rejects the dialog; the test then only checks that the dialog was shown once.
        testing::WhenModal<QFileDialog> cancel([](QFileDialog* dialog) { dialog->reject(); });
        list.SaveWithDialog();
        QCOMPARE(cancel.Seen(), 1);
    }

    void eventsAndStatusFromAWorkerReachTheListAndTheBar() {
        GuiUserPort port;
        EventList list;
        MainStatusBar bar;
        // The port's signals are emitted on the worker thread and the receivers live on this
        // thread, so the default connection queues each call.
        connect(&port, &GuiUserPort::eventAdded, &list, &EventList::AddEvent);
        connect(&port, &GuiUserPort::statusTextChanged, &bar, &MainStatusBar::SetBusStatus);
        QCOMPARE(bar.BusStatus(), QStringLiteral("USB-CAN status"));

        std::thread worker([&] {
            for (int i = 0; i < 50; ++i) port.AddEvent(kEventError, kSourceUser, "device error " + std::to_string(i));
            port.SetStatusText("Bus warning");
        });
        worker.join();
        // The queued events are delivered only while QTRY runs the event loop, after the worker
        // has already ended.
        QTRY_COMPARE_WITH_TIMEOUT(list.topLevelItemCount(), 50, 5000);
        // The last event sent, number 49, is at the top.
        QCOMPARE(Cell(list, 0, 3), QStringLiteral("device error 49"));
        QTRY_COMPARE_WITH_TIMEOUT(bar.BusStatus(), QStringLiteral("Bus warning"), 5000);
    }

    void theStatusBarShowsDroppedFramesOnceAnyWereDropped() {
        MainStatusBar bar;
        bar.show();
        QCOMPARE(bar.objectName(), QStringLiteral("StatusBar"));
        QCOMPARE(bar.height(), 20);
        bar.SetDroppedFrames(0);
        // With no dropped frames, the panel's text stays empty.
        QCOMPARE(bar.DroppedText(), QString());
        bar.SetDroppedFrames(17);
        QCOMPARE(bar.DroppedText(), QStringLiteral("dropped: 17"));
        bar.SetLoadText(QStringLiteral(" CAN load:120msg/sec"));
        QCOMPARE(bar.LoadText(), QStringLiteral(" CAN load:120msg/sec"));
        // Beside the bus status, left of the load.
        const auto* bus = bar.findChild<QLabel*>(QStringLiteral("BusStatusPanel"));
        const auto* dropped = bar.findChild<QLabel*>(QStringLiteral("DroppedFramesPanel"));
        const auto* load = bar.findChild<QLabel*>(QStringLiteral("BusLoadPanel"));
        QVERIFY(bus && dropped && load);
        QCOMPARE(bus->width(), 200);
        // The bus status panel is 200 pixels wide and lies left of the dropped panel, which lies
        // left of the load panel.
        QVERIFY(bus->x() < dropped->x() && dropped->x() < load->x());
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::EventListTest)
#include "test_event_list.moc"
