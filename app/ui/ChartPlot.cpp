#include "app/ui/ChartPlot.h"

namespace tessaline {

namespace {

// Labels with at most `decimals` decimals and no trailing zeros, as "###.##"
// (decimals 2) and "####" (decimals 0) print them.
class TrimmedTicker : public QCPAxisTicker {
public:
    explicit TrimmedTicker(int decimals) : decimals_(decimals) {}

protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        QString text = QString::number(tick, 'f', decimals_);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
        if (text == QLatin1String("-0")) text = QStringLiteral("0");
        return text;
    }

private:
    int decimals_;
};

// An axis needs a span to be drawn on; a set-up may give it none (a Float item
// reading 0.4 gives 0 .. 0).
QCPRange Drawable(AxisRange range) {
    if (range.max > range.min) return {range.min, range.max};
    return {range.min, range.min + 1};
}

}  // namespace

ChartPlot::ChartPlot(QWidget* parent) : QCustomPlot(parent) {
    setObjectName(QStringLiteral("Chart"));
    setBackground(Qt::white);
    axisRect()->setBackground(Qt::white);
    legend->setVisible(false);

    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QStringLiteral("TChart"));
    plotLayout()->addElement(0, 0, title_);
    plotLayout()->insertRow(1);
    unit_ = new QCPTextElement(this, QString());
    unit_->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    unit_->setMargins({6, 0, 0, 0});
    plotLayout()->addElement(1, 0, unit_);

    xAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TrimmedTicker(0)));
    yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new TrimmedTicker(2)));
    yAxis->setRange(0, 1000);
    xAxis->setRange(0, 100);

    series_ = addGraph();
    series_->setPen(QPen(Qt::red));
    series_->setLineStyle(QCPGraph::lsLine);
    series_->setScatterStyle(QCPScatterStyle::ssNone);
}

void ChartPlot::Show(const ChartModel& model) {
    buffer_.resize(static_cast<qsizetype>(model.Points().size()));
    bool sorted = true;
    double previous = 0;
    qsizetype i = 0;
    for (const ChartPoint& p : model.Points()) {
        if (i > 0 && p.x < previous) sorted = false;
        previous = p.x;
        buffer_[i++] = QCPGraphData(p.x, p.y);
    }
    // Time mode's origin moves with every new watch entry: later points may lie left
    // of earlier ones and are drawn in x order.
    series_->data()->set(buffer_, sorted);
    xAxis->setRange(Drawable(model.VisibleBottom()));
    yAxis->setRange(Drawable(model.VisibleLeft()));
    title_->setText(QString::fromStdString(model.Title()));
    unit_->setText(QString::fromStdString(model.LeftTitle()));
}

}  // namespace tessaline
