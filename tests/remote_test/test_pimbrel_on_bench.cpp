// Pimbrel on libfarrowmede.so and the virtual bench, as a user drives it: connect
// through the serial adapter, list, click a register, set it, log it.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <array>

#include "BenchCatalogue.h"
#include "BenchSession.h"
#include "LibraryApi.h"
#include "ModalDriver.h"
#include "PimbrelDriving.h"
#include "PimbrelWindow.h"

namespace pimbrel {
namespace {

using testing::ClickLine;
using testing::Find;
using tessaline::testing::MessageBoxCloser;

class PimbrelOnBench : public QObject {
    Q_OBJECT

private:
private slots:
    void ConnectListReadSetAndLog() {
        tessaline::testing::BenchSession session;
        const auto error = session.Start(std::string(BENCH_DIR) + "/default.json");
        QVERIFY2(!error, error ? error->c_str() : "");
        QVERIFY(!tessaline::bench::WriteBenchCatalogue(session.Description(), "FARROWMEDE.CSV"));

        // Every message box is a failure here.
        MessageBoxCloser boxes;

        LibraryApi library;
        PimbrelWindow window(library);
        window.show();
        Find<QRadioButton>(window, "COMRadioButton")->click();
        QTest::mouseClick(Find<QPushButton>(window, "Button1"), Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList{});

        // The first answers after opening the port take longer than the window's
        // 50 ms read time-out; a user is not that quick, so wait for one here.
        std::array<char, 80> warmUp{};
        QCOMPARE(library.GetRegAsString("PUMP", "Motor speed", warmUp.data(), 79, 5000, 0), 0);

        QTest::mouseClick(Find<QPushButton>(window, "GetRegsButton"), Qt::LeftButton);
        const QStringList lines = Find<QPlainTextEdit>(window, "Memo1")->toPlainText().split('\n');
        QCOMPARE(lines.mid(0, 5), (QStringList{"Devices and Registers:", "PUMP", "   Motor speed",
                                               "   Speed setpoint", "   Operating mode"}));
        QVERIFY(lines.contains("LOADTEST"));
        QCOMPARE(boxes.Texts(), QStringList{});

        ClickLine(window, 4);
        QCOMPARE(Find<QLineEdit>(window, "DevNameEdit")->text(), QString("PUMP"));
        QCOMPARE(Find<QLineEdit>(window, "RegNameEdit")->text(), QString("Operating mode"));
        QCOMPARE(boxes.Texts().join('|'), QString());
        QCOMPARE(Find<QLineEdit>(window, "WriteEdit")->text(), QString("Auto"));
        QCOMPARE(Find<QLineEdit>(window, "WriteEdit2")->text(), QString("2"));

        Find<QLineEdit>(window, "WriteEdit")->setText("Manual");
        QTest::mouseClick(Find<QPushButton>(window, "SetButton"), Qt::LeftButton);
        Find<QLineEdit>(window, "LogSizeEdit")->setText("10");
        QTest::mouseClick(Find<QPushButton>(window, "LogButton"), Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList{});
        // The read answers after the write and after the first logged value.
        ClickLine(window, 4);
        QCOMPARE(Find<QLineEdit>(window, "WriteEdit")->text(), QString("Manual"));

        QTest::mouseClick(Find<QPushButton>(window, "GetLogButton"), Qt::LeftButton);
        const QStringList logged = Find<QPlainTextEdit>(window, "Memo1")->toPlainText().split('\n');
        QVERIFY2(logged.size() >= 2, qPrintable(logged.join('|')));
        for (const QString& line : logged) {
            QVERIFY2(QRegularExpression("^Manual  @  [0-9]+$").match(line).hasMatch(), qPrintable(line));
        }
        QCOMPARE(boxes.Texts(), QStringList{});

        QTest::mouseClick(Find<QPushButton>(window, "DisconnectButton"), Qt::LeftButton);
        QTest::mouseClick(Find<QPushButton>(window, "LogStopButton"), Qt::LeftButton);
        QCOMPARE(boxes.Texts(), QStringList{"Not yet connected"});
    }
};

}  // namespace
}  // namespace pimbrel

QTEST_MAIN(pimbrel::PimbrelOnBench)
#include "test_pimbrel_on_bench.moc"
