// The "CAN debugger" window on its own: what it lists while "Add to list" is ticked,
// from any thread, the masks, and the 60-line list.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <thread>
#include <vector>

#include "ModalDriver.h"
#include "app/buslink/BusFrame.h"
#include "app/ui/FrameDebugger.h"

namespace tessaline {

namespace {

CanFrame Frame(std::uint8_t dest, std::uint8_t src, std::uint8_t reg, std::vector<std::uint8_t> data = {}) {
    // The data vector is passed by pointer and size, so the default empty vector gives a frame
    // with no data bytes.
    return BusFrame(dest, src, reg, 0, data.data(), data.size());
}

// Reads the debugger's list from top to bottom, which is newest first.
QStringList Lines(FrameDebugger& debugger) {
    auto* list = debugger.findChild<QListWidget*>(QStringLiteral("lbDebug"));
    QStringList lines;
    for (int i = 0; i < list->count(); ++i) lines << list->item(i)->text();
    return lines;
}

// The three masks are typed first and then applied together by one btEnter click.
void SetMasks(FrameDebugger& debugger, const QString& source, const QString& destination, const QString& reg) {
    debugger.findChild<QLineEdit*>(QStringLiteral("edSource"))->setText(source);
    debugger.findChild<QLineEdit*>(QStringLiteral("EdDestination"))->setText(destination);
    debugger.findChild<QLineEdit*>(QStringLiteral("edRegID"))->setText(reg);
    debugger.findChild<QToolButton*>(QStringLiteral("btEnter"))->click();
}

}  // namespace

class FrameDebuggerTest : public QObject {
    Q_OBJECT

private slots:
    void controlsCarryTheirTexts() {
        FrameDebugger debugger;
        QCOMPARE(debugger.windowTitle(), QStringLiteral("CAN debugger"));
        QCOMPARE(debugger.findChild<QCheckBox*>(QStringLiteral("cbDebug"))->text(), QStringLiteral("Add to list"));
        QVERIFY(!debugger.findChild<QCheckBox*>(QStringLiteral("cbDebug"))->isChecked());
        QCOMPARE(debugger.findChild<QPushButton*>(QStringLiteral("btClear"))->text(), QStringLiteral("Clear"));
        QCOMPARE(debugger.findChild<QLabel*>(QStringLiteral("StaticText1"))->text(), QStringLiteral(" Masks (HEX)"));
        QCOMPARE(debugger.findChild<QLabel*>(QStringLiteral("stDebug"))->text(),
                 QStringLiteral("  Pri  Ds Sr Reg Fl RTR DLC     Data  Hex                ANSI"));
        QCOMPARE(debugger.findChild<QLineEdit*>(QStringLiteral("EdDestination"))->maxLength(), 2);
        QCOMPARE(debugger.findChild<QLineEdit*>(QStringLiteral("edSource"))->maxLength(), 2);
    }

    // Frames from other threads are listed newest first, only while capturing; the
    // 61st pushes the oldest out; "Clear" empties the list.
    void listsTheNewestSixtyFramesFromAnyThread() {
        FrameDebugger debugger;
        // This frame arrives while "Add to list" is unticked, so even after ListKeptFrames the
        // list stays empty.
        debugger.ShowFrame(Frame(63, 5, 0x21, {0x34, 0x12}), FrameDirection::Received);
        debugger.ListKeptFrames();
        QVERIFY(Lines(debugger).isEmpty());

        debugger.findChild<QCheckBox*>(QStringLiteral("cbDebug"))->setChecked(true);
        // The frame comes from another thread, so the test waits for it to be listed instead of
        // checking at once.
        std::thread driver([&] { debugger.ShowFrame(Frame(63, 5, 0x21, {0x34, 0x12}), FrameDirection::Received); });
        driver.join();
        QTRY_COMPARE_WITH_TIMEOUT(Lines(debugger).size(), 1, 2000);
        // A received frame starts with "->"; destination 63 shows as 3F, source 5 as 05, register
        // 0x21 as 21, and the DLC of 2 is followed by the bytes 34 and 12.
        QCOMPARE(Lines(debugger).front(),
                 QStringLiteral("-> L 3F 05 21 ---- - 2| 34 12") + QString(18, QLatin1Char(' ')) +
                     QStringLiteral(" |4") + QChar(0x02D9));

        std::thread flood([&] {
            // 100 sent frames, shown with "<-", carry the registers 0 to 99; waiting for register
            // 99, hex 63, on top means the whole flood has been listed.
            for (std::uint8_t reg = 0; reg < 100; ++reg) debugger.ShowFrame(Frame(5, 63, reg), FrameDirection::Sent);
        });
        flood.join();
        QTRY_VERIFY_WITH_TIMEOUT(Lines(debugger).front().startsWith(QStringLiteral("<- L 05 3F 63")), 2000);
        const QStringList lines = Lines(debugger);
        // Only kMaxLines lines stay, so registers 0 to 39 have been pushed out.
        QCOMPARE(lines.size(), FrameDebugger::kMaxLines);
        // Newest at the top: registers 99 down to 40.
        QVERIFY(lines.back().startsWith(QStringLiteral("<- L 05 3F 28")));

        debugger.StopCapturing();
        debugger.ShowFrame(Frame(63, 5, 0x21), FrameDirection::Received);
        debugger.ListKeptFrames();
        // After StopCapturing a new frame is not listed, even with ListKeptFrames, and the lines
        // stay as they were.
        QCOMPARE(Lines(debugger), lines);
        debugger.findChild<QPushButton*>(QStringLiteral("btClear"))->click();
        QVERIFY(Lines(debugger).isEmpty());
    }

    void masksListOnlyTheMatchingFrames_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("reg");
        QTest::addColumn<QStringList>("listed");  // the registers listed, newest first
        // The four frames are sent in the order 21, 21, 21, 61, so with no masks the registers
        // appear as 61, 21, 21, 21.
        QTest::newRow("none") << "" << "" << "" << QStringList{"61", "21", "21", "21"};
        QTest::newRow("register 21") << "" << "" << "21" << QStringList{"21", "21", "21"};
        // Destination 3F matches the frames to 63: the second one, register 21, and the fourth,
        // register 61.
        QTest::newRow("answers to the workbench") << "" << "3F" << "" << QStringList{"61", "21"};
        // Source 5 together with register 21 leaves only the second frame.
        QTest::newRow("source and register") << "5" << "" << "21" << QStringList{"21"};
        // Lower-case "3f" is taken as 3F, and register 61 leaves the fourth frame.
        QTest::newRow("lower case") << "" << "3f" << "61" << QStringList{"61"};
    }

    void masksListOnlyTheMatchingFrames() {
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, reg);
        QFETCH(QStringList, listed);
        FrameDebugger debugger;
        debugger.findChild<QCheckBox*>(QStringLiteral("cbDebug"))->setChecked(true);
        // Masks of 7 are set first, so each row also checks that its empty fields clear a mask set
        // before.
        SetMasks(debugger, QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7"));
        SetMasks(debugger, source, destination, reg);  // empty fields switch their masks off again
        debugger.ShowFrame(Frame(5, 63, 0x21), FrameDirection::Sent);
        debugger.ShowFrame(Frame(63, 5, 0x21), FrameDirection::Received);
        debugger.ShowFrame(Frame(4, 3, 0x21), FrameDirection::Received);
        debugger.ShowFrame(Frame(63, 6, 0x61), FrameDirection::Received);
        debugger.ListKeptFrames();
        QStringList registers;
        // Columns 11 and 12 hold the register, for example "21" in "-> L 3F 05 21".
        for (const QString& line : Lines(debugger)) registers << line.mid(11, 2);
        QCOMPARE(registers, listed);
    }

    void aMaskThatIsNotAHexByteIsRefusedAndTheMasksStay_data() {
        QTest::addColumn<QString>("reg");
        QTest::newRow("not hexadecimal") << "G1";
        // "121" is valid hexadecimal, but 0x121 is larger than FF.
        QTest::newRow("beyond a byte") << "121";
    }

    void aMaskThatIsNotAHexByteIsRefusedAndTheMasksStay() {
        QFETCH(QString, reg);
        FrameDebugger debugger;
        SetMasks(debugger, QStringLiteral("5"), QString(), QString());
        testing::MessageBoxCloser boxes;
        SetMasks(debugger, QString(), QString(), reg);
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("'%1' is not a hexadecimal value from 0 to FF").arg(reg)});
        // The refused entry had an empty source field; the source mask still being 5 shows that no
        // part of that entry was applied.
        QCOMPARE(debugger.Masks().source, std::optional<std::uint8_t>(5));
        QCOMPARE(debugger.Masks().reg, std::optional<std::uint8_t>());
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::FrameDebuggerTest)
#include "test_frame_debugger.moc"
