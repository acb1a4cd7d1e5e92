// What the chart window draws, without drawing it: the points of row 1's values,
// the axis limits, the titles and the texts of the limit edit boxes. The window
// turns its controls into these calls and draws the visible ranges it gives.
// GUI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "app/MenuItemType.h"

namespace tessaline {

struct ChartPoint {
    double x = 0;
    double y = 0;
};

struct AxisRange {
    double min = 0;
    double max = 0;
};

// What ChartSetup gives the chart for an item: the left axis's value format, unit
// and limits, and the chart title.
struct ChartAxis {
    std::string format;
    std::string unit;
    float max = 0;
    float min = 0;
    std::string title;
};

// The set-up for item, entry 0 of the watch list; items is the ItemList it is in
// (for its group header's name). Scaled: the limits over scale; Float: 0 .. 2 *
// round(value) (or that .. 0 for a negative value, 0 .. 1 for 0), round to even;
// any other kind: the limits as they are.
ChartAxis ChartSetupFor(const MenuItemType& item, const ItemList& items);

// What a control of the chart window asks of the chart: the call of ChartModel of
// the same name, with value as its argument (a check mark as 1 or 0).
struct ChartControl {
    enum class Kind { XCount, AutoX, AutoY, Clear, Zoom, StepY, MaxY, MinY, XWidth };
    Kind kind;
    double value = 0;
};

class ChartModel {
public:
    // The oldest point goes when the 10002nd comes.
    static constexpr std::size_t kMaxPoints = 10001;

    // Adds one sample; secondsSinceWatchStart is its x in time mode.
    void AddSample(double y, double secondsSinceWatchStart);
    // The "clear" button.
    void Clear();
    // "X Count": count mode when checked, time mode otherwise; either click clears.
    void SetXCount(bool checked);
    // Turning automatic scaling off keeps the range it last showed.
    void SetAutoX(bool checked);
    void SetAutoY(bool checked);
    // The left axis's limits, titles and limit texts for a new item.
    void SetAxis(const ChartAxis& axis);
    // The up and down arrows: both left limits move by a tenth of the visible span;
    // the left axis stops scaling itself.
    void StepY(int direction);
    // "Zoom in" (120) and "Zoom out" (80): both visible ranges shrink to 100/percent
    // of their span about their centres, and both axes stop scaling themselves so
    // that the zoom stays.
    void Zoom(double percent);
    // sbMaxY / sbMin: taken only with "Auto Y" off and a value on the right side
    // of the other limit. sbX: a width of 0 is ignored, a negative one taken as its size.
    void ApplyMaxY(double value);
    void ApplyMinY(double value);
    void ApplyXWidth(double value);
    void Apply(const ChartControl& control);

    const std::deque<ChartPoint>& Points() const { return points_; }
    std::uint64_t SampleCounter() const { return sampleCounter_; }
    bool XCount() const { return xCount_; }
    bool AutoX() const { return autoX_; }
    bool AutoY() const { return autoY_; }
    double XWidth() const { return xWidth_; }
    // Meaningful while the axis does not scale itself.
    AxisRange Left() const { return left_; }
    AxisRange Bottom() const { return bottom_; }
    // What the axes show: the points' extent while an axis scales itself (a flat
    // extent widened by 1 each way), else its limits.
    AxisRange VisibleLeft() const;
    AxisRange VisibleBottom() const;
    const std::string& Title() const { return title_; }
    const std::string& LeftTitle() const { return leftTitle_; }
    const std::string& MaxText() const { return maxText_; }
    const std::string& MinText() const { return minText_; }
    // Counts the set-ups that gave the limit texts, so that a window shows them
    // once and then leaves the boxes to the user.
    std::uint64_t LimitTextsVersion() const { return limitTextsVersion_; }

private:
    std::deque<ChartPoint> points_;
    std::uint64_t sampleCounter_ = 0;
    double xWidth_ = 100;
    bool xCount_ = true;
    bool autoX_ = true;
    bool autoY_ = false;
    AxisRange left_{0, 1000};
    AxisRange bottom_{0, 100};
    std::string title_ = "TChart";
    std::string leftTitle_;
    std::string maxText_ = "1000";
    std::string minText_ = "0";
    std::uint64_t limitTextsVersion_ = 0;
};

}  // namespace tessaline
