// Chart redraw: what one GUI update costs the "Charts" window when the series is
// full. Each frame appends a batch of samples (the watch worker's whole buffer, the
// most one update brings) to a chart already holding 10,001 points and renders the
// chart, 671 x 356 pixels, in software on the offscreen platform.
//
//   bench_chart [--frames N]   (default 100)
//
// Measured for the program's ChartPlot (QCustomPlot) and, when Qt Charts is
// installed, for the same drawing with a QChartView, to compare the two widgets.
// Prints min, median, mean and max milliseconds per frame; the goal is under 16 ms.
#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#ifdef TESSALINE_BENCH_QT_CHARTS
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#endif

#include "app/monitor/ChartModel.h"
#include "app/ui/ChartPlot.h"

namespace {

using tessaline::ChartModel;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 671;
constexpr int kHeight = 356;
constexpr int kBatch = 1000;

// A noisy wave: every point differs from its neighbour, the worst case for a line.
class Signal {
public:
    double Next() {
        seed_ = seed_ * 1103515245u + 12345u;
        const double noise = static_cast<double>((seed_ >> 16) & 0x7fff) / 0x7fff - 0.5;
        return 500 + 300 * std::sin(static_cast<double>(n_++) / 300) + 100 * noise;
    }

private:
    unsigned seed_ = 1;
    long n_ = 0;
};

void AppendBatch(ChartModel& model, Signal& signal) {
    for (int i = 0; i < kBatch; ++i) model.AddSample(signal.Next(), 0);
}

void Report(const char* name, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    std::printf("%-34s frames %3zu  min %6.2f  median %6.2f  mean %6.2f  max %6.2f ms\n", name, ms.size(), ms.front(),
                ms[ms.size() / 2], mean, ms.back());
}

// Runs frame() `frames` times after a few unmeasured ones, in milliseconds each.
std::vector<double> Measure(int frames, const std::function<void()>& frame) {
    for (int i = 0; i < 3; ++i) frame();
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const auto start = Clock::now();
        frame();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return ms;
}

void BenchChartPlot(int frames) {
    ChartModel model;
    model.SetAutoY(true);
    Signal signal;
    while (model.Points().size() < ChartModel::kMaxPoints) AppendBatch(model, signal);
    tessaline::ChartPlot plot;
    plot.resize(kWidth, kHeight);
    std::size_t drawn = 0;
    Report("QCustomPlot (ChartPlot), grab()", Measure(frames, [&] {
               AppendBatch(model, signal);
               plot.Show(model);
               plot.replot(QCustomPlot::rpImmediateRefresh);
               drawn += plot.grab().isNull() ? 0 : 1;
           }));
    std::printf("  points in the series: %d, frames rendered: %zu\n", plot.Series()->dataCount(), drawn);
}

#ifdef TESSALINE_BENCH_QT_CHARTS
void BenchQtCharts(int frames) {
    ChartModel model;
    model.SetAutoY(true);
    Signal signal;
    while (model.Points().size() < ChartModel::kMaxPoints) AppendBatch(model, signal);
    auto* series = new QLineSeries;
    series->setPen(QPen(Qt::red));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->addSeries(series);
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    series->attachAxis(xAxis);
    series->attachAxis(yAxis);
    chart->setTitle(QStringLiteral("TChart"));
    QChartView view(chart);
    view.resize(kWidth, kHeight);
    QList<QPointF> points;
    std::size_t drawn = 0;
    Report("Qt Charts (QChartView), grab()", Measure(frames, [&] {
               AppendBatch(model, signal);
               points.clear();
               for (const auto& p : model.Points()) points.append(QPointF(p.x, p.y));
               series->replace(points);
               xAxis->setRange(model.VisibleBottom().min, model.VisibleBottom().max);
               yAxis->setRange(model.VisibleLeft().min, model.VisibleLeft().max);
               drawn += view.grab().isNull() ? 0 : 1;
           }));
    std::printf("  points in the series: %lld, frames rendered: %zu\n", static_cast<long long>(series->count()), drawn);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    int frames = 100;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(1, std::atoi(argv[i + 1]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("append %d samples to a full series (10,001 points) and render %d x %d in software\n", kBatch, kWidth,
                kHeight);
    BenchChartPlot(frames);
#ifdef TESSALINE_BENCH_QT_CHARTS
    BenchQtCharts(frames);
#else
    std::printf("Qt Charts not installed: no comparison\n");
#endif
    return 0;
}
