/*
 * Builds the chart's left-axis set-up for an item and keeps the state the chart window draws from.
 * ChartSetupFor derives the title, unit, format and limits. SetAxis takes them in, fixing the left
 * range and limit texts unless Auto Y is on. AddSample appends to a bounded deque and, with Auto X
 * off, slides the bottom window to the newest x. VisibleLeft and VisibleBottom give either the
 * stored ranges or the points' extent, and turning an automatic axis off freezes the range it last
 * showed.
 */
#include "app/monitor/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/menus/FormatDirective.h"
#include "app/menus/ValueConvert.h"

namespace tessaline {

namespace {

// Round to the nearest integer, halves to even.
double RoundEven(double v) { return std::nearbyint(v); }

// The header is the item of the same menuGroup at menuPos 0; its name comes back with "->", or
// empty when the group has none.
std::string GroupHeaderName(const MenuItemType& item, const ItemList& items) {
    for (const auto& other : items) {
        if (other->menuGroup == item.menuGroup && other->menuPos == 0) return other->name + "->";
    }
    return {};
}

// The text of value by a print format; nullopt when the format cannot print a real.
std::optional<std::string> FormatLimit(const std::string& format, double value) {
    const auto directive = FormatDirective::Parse(format);
    if (!directive) return std::nullopt;
    std::string text = directive->Format(value);
    // An empty output fails like an unparsable format, so SetAxis blanks both texts together
    // rather than showing one.
    if (text.empty()) return std::nullopt;
    return text;
}

// The extent of one coordinate of the points; nullopt with none.
template <typename Coordinate>
std::optional<AxisRange> Extent(const std::deque<ChartPoint>& points, Coordinate coordinate) {
    if (points.empty()) return std::nullopt;
    AxisRange range{coordinate(points.front()), coordinate(points.front())};
    for (const ChartPoint& p : points) {
        range.min = std::min(range.min, coordinate(p));
        range.max = std::max(range.max, coordinate(p));
    }
    // A flat line still needs an axis with a span to be drawn on.
    if (range.max == range.min) {
        range.min -= 1;
        range.max += 1;
    }
    return range;
}

AxisRange Zoomed(AxisRange range, double percent) {
    const double centre = (range.min + range.max) / 2;
    // The half span grows by 100/percent: 0..100 at 120 gives a half of about 41.67, so about
    // 8.33..91.67; at 80 the half is 62.5, so -12.5..112.5.
    const double half = (range.max - range.min) / 2 * 100 / percent;
    return {centre - half, centre + half};
}

}  // namespace

ChartAxis ChartSetupFor(const MenuItemType& item, const ItemList& items) {
    ChartAxis axis;
    axis.title = item.deviceName + ":" + std::to_string(item.deviceId) + "->";
    if (item.menuGroup != 0) axis.title += GroupHeaderName(item, items);
    axis.title += item.name;
    axis.unit = item.unit;

    const bool scaled = item.displayKind == DisplayKind::Scaled;
    const bool real = item.displayKind == DisplayKind::Float;
    axis.format = scaled || real ? item.formatPrefix : "%0.0f";
    if (scaled) {
        // A zero scale is taken as 1 so the division stays finite.
        const double scale = item.scale == 0 ? 1.0 : item.scale;
        axis.min = static_cast<float>(ToReal(item.minValue) / scale);
        axis.max = static_cast<float>(ToReal(item.maxValue) / scale);
    } else if (real) {
        const double v = ToReal(item.Value());
        // Value 2.5 rounds to 2 (halves to even), giving 0..4; value -3.6 rounds to -4, giving
        // -8..0.
        const auto twice = static_cast<float>(2 * RoundEven(v));
        if (v > 0) {
            axis.min = 0;
            axis.max = twice;
        } else if (v < 0) {
            axis.min = twice;
            axis.max = 0;
        } else {
            axis.min = 0;
            axis.max = 1;
        }
    } else {
        axis.min = static_cast<float>(ToReal(item.minValue));
        axis.max = static_cast<float>(ToReal(item.maxValue));
    }
    return axis;
}

void ChartModel::AddSample(double y, double secondsSinceWatchStart) {
    // The oldest point goes before the new one comes, so the deque never exceeds kMaxPoints.
    if (points_.size() >= kMaxPoints) points_.pop_front();
    // In count mode x is the counter, 0, 1, 2 since the last clear; in time mode it is the seconds
    // given.
    const double x = xCount_ ? static_cast<double>(sampleCounter_) : secondsSinceWatchStart;
    points_.push_back({x, y});
    if (!autoX_) {
        // The first point after a clear starts the window anew: the counter starts
        // again from 0, which would otherwise stay left of a window far to the right.
        if (x > bottom_.min || points_.size() == 1) bottom_.max = x;
        // With a width of 100 and a newest x of 250, the window becomes 150..250.
        bottom_.min = bottom_.max - xWidth_;
    }
    ++sampleCounter_;
}

void ChartModel::Apply(const ChartControl& control) {
    using Kind = ChartControl::Kind;
    switch (control.kind) {
        case Kind::XCount: return SetXCount(control.value != 0);
        case Kind::AutoX: return SetAutoX(control.value != 0);
        case Kind::AutoY: return SetAutoY(control.value != 0);
        case Kind::Clear: return Clear();
        case Kind::Zoom: return Zoom(control.value);
        // Only the sign of value is used; zero steps up.
        case Kind::StepY: return StepY(control.value < 0 ? -1 : +1);
        case Kind::MaxY: return ApplyMaxY(control.value);
        case Kind::MinY: return ApplyMinY(control.value);
        case Kind::XWidth: return ApplyXWidth(control.value);
    }
}

void ChartModel::Clear() {
    sampleCounter_ = 0;
    points_.clear();
}

void ChartModel::SetXCount(bool checked) {
    xCount_ = checked;
    Clear();
}

void ChartModel::SetAutoX(bool checked) {
    // VisibleBottom is read while autoX_ still holds its old value, so with Auto X on it captures
    // the points' extent before scaling stops.
    if (!checked) bottom_ = VisibleBottom();
    autoX_ = checked;
}

void ChartModel::SetAutoY(bool checked) {
    if (!checked) left_ = VisibleLeft();
    autoY_ = checked;
}

AxisRange ChartModel::VisibleLeft() const {
    if (!autoY_) return left_;
    // With no points the stored range is what is shown.
    return Extent(points_, [](const ChartPoint& p) { return p.y; }).value_or(left_);
}

AxisRange ChartModel::VisibleBottom() const {
    if (!autoX_) return bottom_;
    return Extent(points_, [](const ChartPoint& p) { return p.x; }).value_or(bottom_);
}

void ChartModel::SetAxis(const ChartAxis& axis) {
    // With Auto Y on, limits and texts are left alone and only the titles change.
    if (!autoY_) {
        // Both limits in one step: no moment with the minimum above the maximum.
        left_ = {axis.min, axis.max};
        const auto maxText = FormatLimit(axis.format, axis.max);
        const auto minText = FormatLimit(axis.format, axis.min);
        if (maxText && minText) {
            maxText_ = *maxText;
            minText_ = *minText;
        } else {
            maxText_.clear();
            minText_.clear();
        }
        // The version advances even when the texts were blanked, so the window refreshes its boxes
        // after each such set-up.
        ++limitTextsVersion_;
    }
    leftTitle_ = axis.unit;
    title_ = axis.title;
}

void ChartModel::StepY(int direction) {
    SetAutoY(false);
    // SetAutoY(false) has just frozen the visible range into left_, so the step is a tenth of what
    // was shown: 0..1000 stepped up becomes 100..1100.
    const double step = (left_.max - left_.min) / 10 * (direction < 0 ? -1 : 1);
    left_.min += step;
    left_.max += step;
}

void ChartModel::Zoom(double percent) {
    // Both axes are frozen first, so the zoom acts on the ranges that were visible.
    SetAutoX(false);
    SetAutoY(false);
    left_ = Zoomed(left_, percent);
    bottom_ = Zoomed(bottom_, percent);
}

void ChartModel::ApplyMaxY(double value) {
    if (!autoY_ && value > left_.min) left_.max = value;
}

void ChartModel::ApplyMinY(double value) {
    if (!autoY_ && value < left_.max) left_.min = value;
}

void ChartModel::ApplyXWidth(double value) {
    // -50 is taken as 50.
    if (value != 0) xWidth_ = std::fabs(value);
}

}  // namespace tessaline
