// The chart of the "Charts" window: one red line without point marks over a white
// back wall, no legend, the title above and the left axis's unit written level
// above that axis. It draws what a ChartModel holds; the window decides when.
#pragma once

#include <qcustomplot.h>

#include "app/monitor/ChartModel.h"

namespace tessaline {

class ChartPlot : public QCustomPlot {
    Q_OBJECT

public:
    explicit ChartPlot(QWidget* parent = nullptr);

    // Takes over the model's points, visible ranges and titles; replot draws them.
    void Show(const ChartModel& model);

    QCPGraph* Series() const { return series_; }
    QString TitleText() const { return title_->text(); }
    QString UnitText() const { return unit_->text(); }

private:
    QCPGraph* series_ = nullptr;
    QCPTextElement* title_ = nullptr;
    QCPTextElement* unit_ = nullptr;
    QVector<QCPGraphData> buffer_;
};

}  // namespace tessaline
