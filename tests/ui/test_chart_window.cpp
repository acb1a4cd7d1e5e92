// The "Charts" window driven with clicks and typing over a chart model that the
// test fills, as the watch worker's updates do.
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <vector>

#include "ModalDriver.h"
#include "app/ui/ChartPlot.h"
#include "app/ui/ChartWindow.h"

namespace tessaline {

namespace {

struct Chart {
    Chart() {
        // The window is shown and exposed before any test step, so clicks reach visible controls
        // and the first visibility report, true, is already recorded.
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) qWarning("chart window not exposed");
    }
    template <typename T>
    T* Get(const char* name) const {
        // A missing object name aborts the test through qFatal instead of returning null, so a
        // renamed control fails at the lookup.
        auto* control = window.findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) qFatal("no control %s", name);
        return control;
    }
    void Click(const char* name) const { QTest::mouseClick(Get<QAbstractButton>(name), Qt::LeftButton); }
    // setText replaces the whole text at once without key events; the box's value only takes
    // effect when the matching button is clicked.
    void Type(const char* edit, const QString& text) const { Get<QLineEdit>(edit)->setText(text); }
    // Samples as one monitor update brings them.
    void Add(std::initializer_list<double> ys, double secondsSinceWatchStart = 0) {
        // Every value in one call gets the same time stamp, and the window is redrawn once after
        // all of them.
        for (const double y : ys) model.AddSample(y, secondsSinceWatchStart);
        window.Redraw();
    }
    QCPRange Left() const { return window.Plot()->yAxis->range(); }
    QCPRange Bottom() const { return window.Plot()->xAxis->range(); }
    int Points() const { return window.Plot()->Series()->dataCount(); }

    // model and visibility are declared before window, so both exist before the window that the
    // constructor hands them to.
    ChartModel model;
    std::vector<bool> visibility;
    // Control changes from the window go straight into the same model that the test fills, and
    // every shown or hidden report is appended in order.
    ChartWindow window{model, [this](const ChartControl& control) { model.Apply(control); },
                       [this](bool visible) { visibility.push_back(visible); }};
};

// Counts strongly red pixels (red above 200, green and blue below 80) in a grab of the plot, as a
// sign that the series line is drawn; a plot with no samples gives 0.
int RedPixels(ChartPlot* plot) {
    // The immediate replot makes the grab show the current data rather than the last painted
    // frame.
    plot->replot(QCustomPlot::rpImmediateRefresh);
    // Converting to RGB32 gives one pixel format for pixelColor whatever the grab returns.
    const QImage image = plot->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
        }
    }
    return red;
}

}  // namespace

class ChartWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startsWithItsTextsAndTellsWhenShownAndHidden() {
        Chart c;
        QCOMPARE(c.window.windowTitle(), QStringLiteral("Charts"));
        QCOMPARE(c.window.size(), QSize(749, 410));
        QVERIFY(!c.window.isModal());
        QCOMPARE(c.Get<QCheckBox>("cbXCount")->text(), QStringLiteral("X Count"));
        QCOMPARE(c.Get<QCheckBox>("cbAutoY")->text(), QStringLiteral("Auto Y"));
        QCOMPARE(c.Get<QCheckBox>("cbAutoX")->text(), QStringLiteral("Auto X"));
        QVERIFY(c.Get<QCheckBox>("cbXCount")->isChecked());
        QVERIFY(!c.Get<QCheckBox>("cbAutoY")->isChecked());
        QVERIFY(c.Get<QCheckBox>("cbAutoX")->isChecked());
        QCOMPARE(c.Get<QPushButton>("BtZoomIn")->text(), QStringLiteral("Zoom in"));
        QCOMPARE(c.Get<QPushButton>("BtZoomOut")->text(), QStringLiteral("Zoom out"));
        QCOMPARE(c.Get<QLineEdit>("edMax")->text(), QStringLiteral("1000"));
        QCOMPARE(c.Get<QLineEdit>("edMin")->text(), QStringLiteral("0"));
        QCOMPARE(c.Get<QLineEdit>("edX")->text(), QStringLiteral("100"));
        // Get aborts on a missing name, so this loop only checks that each tool button exists.
        for (const char* button : {"sbMaxY", "sbMin", "sbX", "BtUp", "BtDown", "sbClear"}) c.Get<QToolButton>(button);
        QCOMPARE(c.window.Plot()->TitleText(), QStringLiteral("TChart"));
        QCOMPARE(c.Left(), QCPRange(0, 1000));

        c.window.close();
        QVERIFY(c.window.isHidden());
        c.window.ShowChart();
        // The constructor's show gives true, close gives false and ShowChart gives true again.
        QCOMPARE(c.visibility, (std::vector<bool>{true, false, true}));
    }

    void arrivingSamplesDrawARedLineAndClearRemovesIt() {
        Chart c;
        QCOMPARE(RedPixels(c.window.Plot()), 0);
        c.Add({100, 900, 200, 800, 300});
        QCOMPARE(c.Points(), 5);
        // Auto X fits the sample numbers.
        QCOMPARE(c.Bottom(), QCPRange(0, 4));
        QVERIFY(RedPixels(c.window.Plot()) > 100);

        c.Click("sbClear");
        QCOMPARE(c.Points(), 0);
        // Clearing also resets the model's sample counter, so the next sample is numbered from 0
        // again.
        QCOMPARE(c.model.SampleCounter(), 0u);
        QCOMPARE(RedPixels(c.window.Plot()), 0);
    }

    void xCountClearsEitherWayAndSwitchesToTime() {
        Chart c;
        c.Add({1, 2, 3});
        // Unticking X Count clears the three points already drawn; ticking it again below clears
        // again.
        c.Click("cbXCount");
        QVERIFY(!c.Get<QCheckBox>("cbXCount")->isChecked());
        QCOMPARE(c.Points(), 0);
        c.Add({5}, 12.5);
        c.Add({6}, 13.0);
        // Seconds since the watch started.
        QCOMPARE(c.window.Plot()->Series()->data()->at(0)->key, 12.5);
        c.Click("cbXCount");
        QVERIFY(c.Get<QCheckBox>("cbXCount")->isChecked());
        QCOMPARE(c.Points(), 0);
    }

    void autoYFitsTheLineAndASetUpThenChangesOnlyTheTitles() {
        Chart c;
        // The setup gives format, unit, maximum, minimum and title: maximum 10 and minimum 2
        // become the range 2 to 10, and the "%.1f" format writes them as "10.0" and "2.0".
        c.model.SetAxis({"%.1f", "bar", 10, 2, "PUMP:5->Pressure"});
        c.window.Redraw();
        QCOMPARE(c.Left(), QCPRange(2, 10));
        QCOMPARE(c.Get<QLineEdit>("edMax")->text(), QStringLiteral("10.0"));
        QCOMPARE(c.Get<QLineEdit>("edMin")->text(), QStringLiteral("2.0"));
        QCOMPARE(c.window.Plot()->UnitText(), QStringLiteral("bar"));

        c.Click("cbAutoY");
        c.Add({40, 60, 50});
        // With Auto Y ticked, the range fits the samples 40, 60 and 50 exactly: 40 to 60.
        QCOMPARE(c.Left(), QCPRange(40, 60));
        c.model.SetAxis({"%.2f", "A", 5, 0, "PUMP:5->Current"});
        c.window.Redraw();
        QCOMPARE(c.window.Plot()->TitleText(), QStringLiteral("PUMP:5->Current"));
        QCOMPARE(c.window.Plot()->UnitText(), QStringLiteral("A"));
        // While Auto Y is on, a new setup changes the title and unit only; neither the range nor
        // the limit boxes take its 5 and 0.
        QCOMPARE(c.Left(), QCPRange(40, 60));
        QCOMPARE(c.Get<QLineEdit>("edMax")->text(), QStringLiteral("10.0"));

        c.Click("cbAutoY");
        c.Add({1000});
        // Off again, the axis keeps what it showed.
        QCOMPARE(c.Left(), QCPRange(40, 60));
    }

    void zoomAndArrowsMoveTheViewAndEndAutomaticScaling() {
        Chart c;
        // 101 samples alternating between 200 and 800 get the numbers 0 to 100, so Auto X fits 0
        // to 100.
        for (int i = 0; i < 101; ++i) c.model.AddSample(i % 2 == 0 ? 200 : 800, 0);
        c.window.Redraw();
        QCOMPARE(c.Bottom(), QCPRange(0, 100));

        c.Click("BtZoomIn");
        QVERIFY(!c.Get<QCheckBox>("cbAutoX")->isChecked());
        // Zoom in divides both axes' widths by 1.2 around their centres: 100 becomes about 83.3
        // around 50, and 1000 becomes about 833.3.
        QCOMPARE(c.Bottom().size(), 100 / 1.2);
        QCOMPARE(c.Bottom().center(), 50.0);
        QCOMPARE(c.Left().size(), 1000 / 1.2);
        c.Click("BtZoomOut");
        // Zoom out divides by 0.8: 83.3 becomes about 104.2, and the Y centre stays at 500.
        QCOMPARE(c.Bottom().size(), 100 / 1.2 / 0.8);
        QCOMPARE(c.Left().center(), 500.0);

        c.Click("cbAutoY");
        QCOMPARE(c.Left(), QCPRange(200, 800));
        c.Click("BtUp");
        QVERIFY(!c.Get<QCheckBox>("cbAutoY")->isChecked());
        // From the fitted 200 to 800, one arrow moves the range by 60 without changing its width,
        // and it unticks Auto Y.
        QCOMPARE(c.Left(), QCPRange(260, 860));
        c.Click("BtDown");
        c.Click("BtDown");
        // Two Downs from 260 to 860 move it by 120 down to 140 to 740.
        QCOMPARE(c.Left(), QCPRange(140, 740));
    }

    void limitBoxesApplyNumbersAndRefuseOtherText() {
        Chart c;
        c.Type("edMax", QStringLiteral("500"));
        c.Click("sbMaxY");
        QCOMPARE(c.Left(), QCPRange(0, 500));
        c.Type("edMin", QStringLiteral("-50.5"));
        c.Click("sbMin");
        QCOMPARE(c.Left(), QCPRange(-50.5, 500));
        c.Type("edMin", QString());
        c.Click("sbMin");
        // An empty box counts as 0.
        QCOMPARE(c.Left(), QCPRange(0, 500));

        {
            // Message boxes shown while the closer lives are closed and their texts and icons
            // recorded, so the test does not block on the error box.
            testing::MessageBoxCloser closer;
            // A comma is refused as a decimal point, and the range keeps its 0 to 500.
            c.Type("edMax", QStringLiteral("12,5"));
            c.Click("sbMaxY");
            QCOMPARE(closer.Texts(), QStringList{QStringLiteral("'12,5' is not a valid floating point value")});
            QCOMPARE(closer.Icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
        }
        QCOMPARE(c.Left(), QCPRange(0, 500));

        // Unticking Auto X makes the X count typed into edX decide the width of the visible range.
        c.Click("cbAutoX");
        c.Type("edX", QStringLiteral("20"));
        c.Click("sbX");
        for (int i = 0; i < 50; ++i) c.model.AddSample(1, 0);
        c.window.Redraw();
        // The newest 20 samples.
        QCOMPARE(c.Bottom(), QCPRange(29, 49));
        c.Click("sbClear");
        c.Add({1});
        // After Clear the single new sample is number 0, and the 20-wide range ends there.
        QCOMPARE(c.Bottom(), QCPRange(-20, 0));
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::ChartWindowTest)
#include "test_chart_window.moc"
