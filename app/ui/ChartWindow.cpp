/*
 * Builds the Charts dialog's fixed layout and ties it to a ChartModel that it only reads. Each
 * control click becomes a ChartControl, which goes to the owner's control callback and is followed
 * by Redraw; Redraw then copies the model's flags, limit texts and points back onto the widgets.
 * Attach wires a window to a Workbench, so that the "Show chart" action opens it and each monitor
 * update redraws it while it is visible. Shows and hides that the window system did not cause are
 * reported through visibilityChanged. The model is held by reference and must outlive the window.
 */
#include "app/ui/ChartWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QHideEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include "app/Workbench.h"
#include "app/menus/ValueConvert.h"
#include "app/ui/ChartPlot.h"

namespace tessaline {

namespace {

// Zoom hands these numbers over as the ChartControl's value; how 120 and 80 act on the axes is up
// to whoever handles the control.
constexpr double kZoomInPercent = 120;
constexpr double kZoomOutPercent = 80;

// Sets the object name and the fixed geometry, then returns the same pointer with its own type, so
// a control can be made, placed and stored in one expression.
template <typename Control>
Control* Named(Control* control, const char* name, QRect geometry) {
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

QToolButton* SmallButton(QWidget* parent, const char* name, QRect geometry, const QString& text, const QString& tip) {
    auto* button = Named(new QToolButton(parent), name, geometry);
    button->setText(text);
    button->setToolTip(tip);
    return button;
}

// Like SmallButton, but the face is an arrow instead of text.
QToolButton* MoveButton(QWidget* parent, const char* name, QRect geometry, Qt::ArrowType arrow, const QString& tip) {
    auto* button = Named(new QToolButton(parent), name, geometry);
    button->setArrowType(arrow);
    button->setToolTip(tip);
    return button;
}

}  // namespace

// The controls are built before they are connected, and both happen before Redraw fills them from
// the model. The dialog is non-modal and has a fixed 749 by 410 size, which the hard-coded
// geometries in BuildControls are laid out for.
ChartWindow::ChartWindow(const ChartModel& model, std::function<void(const ChartControl&)> control,
                         std::function<void(bool)> visibilityChanged, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(model),
      control_(std::move(control)),
      visibilityChanged_(std::move(visibilityChanged)) {
    setObjectName(QStringLiteral("ChartForm"));
    setWindowTitle(QStringLiteral("Charts"));
    setModal(false);
    setFixedSize(749, 410);
    BuildControls();
    ConnectControls();
    Redraw();
}

// The two callbacks hold the workbench by reference, so it has to outlive the window. The monitor
// callback holds the window through a QPointer, which turns null once the window is destroyed, so
// an update after that point draws nothing.
ChartWindow* ChartWindow::Attach(Workbench& bench, QAction* showChart, QWidget* parent) {
    auto* window = new ChartWindow(
        bench.Chart(), [&bench](const ChartControl& control) { bench.ControlChart(control); },
        [&bench](bool visible) { bench.SetChartVisible(visible); }, parent);
    QObject::connect(showChart, &QAction::triggered, window, &ChartWindow::ShowChart);
    // The workbench may outlive its window.
    bench.OnMonitorUpdate([window = QPointer<ChartWindow>(window)] {
        if (window && window->isVisible()) window->Redraw();
    });
    return window;
}

// The plot takes everything to the right of a 78-pixel column, where the two limit boxes sit at
// its top and bottom. The row of other controls lies at y 372, below the plot's 356-pixel height.
// The starting texts "1000" and "0" stay only while the model's limit-text version equals the
// initial shownLimitTexts_ of 0; any other version makes Redraw overwrite them.
void ChartWindow::BuildControls() {
    plot_ = new ChartPlot(this);
    plot_->setGeometry(78, 0, 671, 356);

    edMax_ = Named(new QLineEdit(QStringLiteral("1000"), this), "edMax", {4, 8, 70, 22});
    sbMaxY_ = SmallButton(this, "sbMaxY", {4, 34, 40, 22}, QStringLiteral("Set"), QStringLiteral("Apply the maximum"));
    edMin_ = Named(new QLineEdit(QStringLiteral("0"), this), "edMin", {4, 294, 70, 22});
    sbMin_ = SmallButton(this, "sbMin", {4, 320, 40, 22}, QStringLiteral("Set"), QStringLiteral("Apply the minimum"));

    constexpr int kRow = 372;
    edX_ = Named(new QLineEdit(QStringLiteral("100"), this), "edX", {4, kRow, 60, 22});
    sbX_ = SmallButton(this, "sbX", {68, kRow, 40, 22}, QStringLiteral("Set"),
                       QStringLiteral("Apply the width of the X window"));
    cbXCount_ = Named(new QCheckBox(QStringLiteral("X Count"), this), "cbXCount", {124, kRow, 80, 22});
    cbAutoY_ = Named(new QCheckBox(QStringLiteral("Auto Y"), this), "cbAutoY", {210, kRow, 72, 22});
    cbAutoX_ = Named(new QCheckBox(QStringLiteral("Auto X"), this), "cbAutoX", {288, kRow, 72, 22});
    btZoomIn_ = Named(new QPushButton(QStringLiteral("Zoom in"), this), "BtZoomIn", {372, kRow - 3, 80, 28});
    btZoomOut_ = Named(new QPushButton(QStringLiteral("Zoom out"), this), "BtZoomOut", {458, kRow - 3, 80, 28});
    btUp_ = MoveButton(this, "BtUp", {578, kRow - 1, 26, 26}, Qt::UpArrow, QStringLiteral("Move the values up"));
    btDown_ =
        MoveButton(this, "BtDown", {608, kRow - 1, 26, 26}, Qt::DownArrow, QStringLiteral("Move the values down"));
    sbClear_ = SmallButton(this, "sbClear", {687, kRow - 1, 56, 26}, QStringLiteral("Clear"),
                           QStringLiteral("Remove every point"));
    // Push buttons in a QDialog are auto-default, so Enter pressed in a line edit could set off a
    // zoom; turning this off keeps zooming to clicks.
    for (QPushButton* button : {btZoomIn_, btZoomOut_}) button->setAutoDefault(false);
}

void ChartWindow::ConnectControls() {
    // Check boxes answer the user's clicks only: Redraw sets them from the model,
    // which an arrow or a zoom may have changed.
    using Kind = ChartControl::Kind;
    // A flag is sent as the control's value: 1.0 for checked and 0.0 for cleared.
    connect(cbXCount_, &QCheckBox::clicked, this, [this](bool checked) { Act({Kind::XCount, checked ? 1.0 : 0.0}); });
    connect(cbAutoY_, &QCheckBox::clicked, this, [this](bool checked) { Act({Kind::AutoY, checked ? 1.0 : 0.0}); });
    connect(cbAutoX_, &QCheckBox::clicked, this, [this](bool checked) { Act({Kind::AutoX, checked ? 1.0 : 0.0}); });
    connect(sbClear_, &QToolButton::clicked, this, [this] { Act({Kind::Clear}); });
    connect(btZoomIn_, &QPushButton::clicked, this, [this] { Act({Kind::Zoom, kZoomInPercent}); });
    connect(btZoomOut_, &QPushButton::clicked, this, [this] { Act({Kind::Zoom, kZoomOutPercent}); });
    // StepY carries only a direction, +1 for up and -1 for down; the owner decides the step size.
    connect(btUp_, &QToolButton::clicked, this, [this] { Act({Kind::StepY, +1}); });
    connect(btDown_, &QToolButton::clicked, this, [this] { Act({Kind::StepY, -1}); });
    // A box holding no decimal number shows its error and sends nothing. An empty box sends 0 for
    // either limit and 100 for the X width.
    connect(sbMaxY_, &QToolButton::clicked, this, [this] {
        if (const auto v = NumberIn(edMax_, 0)) Act({Kind::MaxY, *v});
    });
    connect(sbMin_, &QToolButton::clicked, this, [this] {
        if (const auto v = NumberIn(edMin_, 0)) Act({Kind::MinY, *v});
    });
    connect(sbX_, &QToolButton::clicked, this, [this] {
        if (const auto v = NumberIn(edX_, 100)) Act({Kind::XWidth, *v});
    });
}

// Empty text returns the fallback without parsing, so clearing a box and pressing Set applies that
// fallback. Any other text goes to ParseDecimal. When parsing fails, a modal critical box quotes
// the text and the caller gets nullopt.
std::optional<double> ChartWindow::NumberIn(QLineEdit* edit, double fallback) {
    const QString text = edit->text();
    if (text.isEmpty()) return fallback;
    if (const auto v = ParseDecimal(text.toStdString())) return v;
    QMessageBox::critical(this, QStringLiteral("Error"),
                          QStringLiteral("'%1' is not a valid floating point value").arg(text), QMessageBox::Ok);
    return std::nullopt;
}

// With no control callback only the redraw runs. Redrawing after every control is what brings the
// model's side effects, such as flags changed by a zoom, back onto the check boxes.
void ChartWindow::Act(const ChartControl& control) {
    if (control_) control_(control);
    Redraw();
}

// raise and activateWindow also bring an already open window to the front with focus.
void ChartWindow::ShowChart() {
    show();
    raise();
    activateWindow();
}

// The check boxes are refreshed on every call. The limit boxes change only when the model's
// limit-text version moves, so a monitor update does not overwrite what the user is typing. A
// queued replot lets several redraws within one event-loop pass draw only once.
void ChartWindow::Redraw() {
    cbXCount_->setChecked(model_.XCount());
    cbAutoY_->setChecked(model_.AutoY());
    cbAutoX_->setChecked(model_.AutoX());
    if (model_.LimitTextsVersion() != shownLimitTexts_) {
        shownLimitTexts_ = model_.LimitTextsVersion();
        edMax_->setText(QString::fromStdString(model_.MaxText()));
        edMin_->setText(QString::fromStdString(model_.MinText()));
    }
    plot_->Show(model_);
    plot_->replot(QCustomPlot::rpQueuedReplot);
}

// A minimized window stays visible, as the samples keep coming to it.
void ChartWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events, such as restoring a minimized window, neither notify the owner nor
    // redraw here; only show() and hide() calls do.
    if (event->spontaneous()) return;
    // The workbench sets the chart up for row 1 as it learns it is visible.
    if (visibilityChanged_) visibilityChanged_(true);
    Redraw();
}

void ChartWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (event->spontaneous()) return;
    if (visibilityChanged_) visibilityChanged_(false);
}

}  // namespace tessaline
