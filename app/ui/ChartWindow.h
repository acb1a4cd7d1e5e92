// TChartForm, "Charts": the values of the watch view's row 1 as a line over the
// sample count or over time, with the controls for its axes, zoom and clearing.
// Not modal; closing only hides it. It shows the workbench's ChartModel, which the
// watch worker's updates fill while the window is visible, and hands what its
// controls ask to the chart's owner.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "app/monitor/ChartModel.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tessaline {

class ChartPlot;
class Workbench;

class ChartWindow : public QDialog {
    Q_OBJECT

public:
    // control: changes the model as a control asks; visibilityChanged: told when
    // the window is shown (true) or hidden (false).
    ChartWindow(const ChartModel& model, std::function<void(const ChartControl&)> control,
                std::function<void(bool)> visibilityChanged, QWidget* parent = nullptr);

    // The window of a workbench, hidden, shown by showChart ("Show chart"), drawn
    // anew on each of the workbench's monitor updates while visible.
    static ChartWindow* Attach(Workbench& bench, QAction* showChart, QWidget* parent);

    // Shows the window (or brings it to the front) without making it modal.
    void ShowChart();
    // Draws what the model holds now.
    void Redraw();

    ChartPlot* Plot() const { return plot_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    // Reads a limit box: fallback when empty; nothing (the error shown) when it
    // holds no decimal number.
    std::optional<double> NumberIn(QLineEdit* edit, double fallback);
    // Hands control to the model's owner, then redraws.
    void Act(const ChartControl& control);

    const ChartModel& model_;
    std::function<void(const ChartControl&)> control_;
    std::function<void(bool)> visibilityChanged_;
    ChartPlot* plot_ = nullptr;
    QLineEdit* edMax_ = nullptr;
    QToolButton* sbMaxY_ = nullptr;
    QLineEdit* edMin_ = nullptr;
    QToolButton* sbMin_ = nullptr;
    QLineEdit* edX_ = nullptr;
    QToolButton* sbX_ = nullptr;
    QCheckBox* cbXCount_ = nullptr;
    QCheckBox* cbAutoY_ = nullptr;
    QCheckBox* cbAutoX_ = nullptr;
    QPushButton* btZoomIn_ = nullptr;
    QPushButton* btZoomOut_ = nullptr;
    QToolButton* btUp_ = nullptr;
    QToolButton* btDown_ = nullptr;
    QToolButton* sbClear_ = nullptr;
    std::uint64_t shownLimitTexts_ = 0;
};

}  // namespace tessaline
