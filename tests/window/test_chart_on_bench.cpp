// The "Charts" window on a workbench connected to the virtual bench through
// libcorvane.so: row 1 of the watch view streams into the chart, which follows
// whatever row is moved to the top.
#include <QAction>
#include <QTest>
#include <memory>
#include <string>

#include "BenchSession.h"
#include "app/Workbench.h"
#include "app/buslink/DriverLibrary.h"
#include "app/ui/ChartPlot.h"
#include "app/ui/ChartWindow.h"
#include "app/ui/GuiUserPort.h"
#include "app/ui/ProcessSetup.h"

namespace tessaline {
namespace {

using Phase = Workbench::Phase;
constexpr int kScanMs = 15000;
constexpr int kStreamMs = 10000;

MenuItemType& Item(Workbench& bench, std::uint8_t device, std::uint8_t reg) {
    for (const auto& item : bench.Items()) {
        if (item->deviceId == device && item->regId == reg) return *item;
    }
    qFatal("no register %d of device %d", reg, device);
}

// The default bench with the pump loaded, the watch view showing its speed (row 1)
// and its current (row 2), and a hidden chart window.
struct PumpOnChart {
    testing::BenchSession session;
    GuiUserPort user;
    Workbench bench{user, ProgramDirectory()};
    QAction showChart;
    std::unique_ptr<ChartWindow> window{ChartWindow::Attach(bench, &showChart, nullptr)};

    void Open() {
        const auto error = session.Start(std::string(BENCH_DIR) + "/default.json");
        QVERIFY2(!error, error ? error->c_str() : "");
        bench.SetConnectionType(2);
        QVERIFY(bench.Connect());
        QTRY_VERIFY_WITH_TIMEOUT((bench.Tick(), bench.CurrentPhase() == Phase::Choosing), kScanMs);
        bench.Load({5});
        QTRY_VERIFY_WITH_TIMEOUT((bench.Tick(), bench.CurrentPhase() == Phase::Hidden), kScanMs);
        bench.ShowWatch(true);
        QVERIFY(bench.AddWatchItem(kWatchInsert, Item(bench, 5, 8)));
        QVERIFY(bench.AddWatchItem(kWatchInsert, Item(bench, 5, 11)));
    }

    ~PumpOnChart() {
        window->close();
        bench.Disconnect();
        // Lets the watch worker's last GUI calls return before the workbench joins it.
        user.BeginShutdown();
    }
};

}  // namespace

class ChartOnBenchTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { FixNumberFormat(); }

    void rowOneStreamsIntoTheChartAndSelectedToChartSwitchesIt() {
        PumpOnChart rig;
        rig.Open();
        if (QTest::currentTestFailed()) return;
        Workbench& bench = rig.bench;
        ChartWindow* window = rig.window.get();

        rig.showChart.trigger();
        QVERIFY(window->isVisible());
        ChartPlot* plot = window->Plot();
        QCOMPARE(plot->TitleText(), QStringLiteral("PUMP    :5->Motor speed"));
        QCOMPARE(plot->yAxis->range(), QCPRange(0, 4000));
        // The speed follows a sine between 1000 and 2000 rpm.
        QTRY_VERIFY_WITH_TIMEOUT(plot->Series()->dataCount() >= 5, kStreamMs);
        for (int i = 0; i < plot->Series()->dataCount(); ++i) {
            const double rpm = plot->Series()->data()->at(i)->value;
            QVERIFY2(rpm >= 1000 && rpm <= 2000, qPrintable(QString::number(rpm)));
        }

        bench.MoveToTop(2);
        QCOMPARE(plot->TitleText(), QStringLiteral("PUMP    :5->Motor->Motor current"));
        QCOMPARE(plot->UnitText(), QStringLiteral("A"));
        QCOMPARE(plot->yAxis->range(), QCPRange(-5, 25));
        const int before = plot->Series()->dataCount();
        QTRY_VERIFY_WITH_TIMEOUT(plot->Series()->dataCount() >= before + 3, kStreamMs);
        const double amperes = plot->Series()->data()->at(plot->Series()->dataCount() - 1)->value;
        QVERIFY2(amperes >= -5 && amperes <= 25, qPrintable(QString::number(amperes)));
    }

    // Values row 1 had while the chart was hidden belong to that register: once
    // another row is moved to the top they must not be drawn under its title.
    void samplesWaitingForAHiddenChartGoWithTheirRow() {
        PumpOnChart rig;
        rig.Open();
        if (QTest::currentTestFailed()) return;
        Workbench& bench = rig.bench;
        ChartWindow* window = rig.window.get();
        // Several speed values arrive and wait for the hidden chart.
        int speedTimes = 0;
        std::string lastTime;
        QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                     const auto& rows = bench.WatchRows();
                                     if (!rows.empty() && rows[0].time != lastTime) {
                                         lastTime = rows[0].time;
                                         ++speedTimes;
                                     }
                                     return speedTimes >= 4;
                                 }()),
                                 kStreamMs);

        bench.MoveToTop(2);
        rig.showChart.trigger();
        ChartPlot* plot = window->Plot();
        QCOMPARE(plot->TitleText(), QStringLiteral("PUMP    :5->Motor->Motor current"));
        QTRY_VERIFY_WITH_TIMEOUT(plot->Series()->dataCount() >= 3, kStreamMs);
        for (int i = 0; i < plot->Series()->dataCount(); ++i) {
            const double amperes = plot->Series()->data()->at(i)->value;
            QVERIFY2(amperes >= -5 && amperes <= 25, qPrintable(QString::number(amperes)));
        }
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::ChartOnBenchTest)
#include "test_chart_on_bench.moc"
