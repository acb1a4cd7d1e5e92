/*
 * Tests ChartSetupFor and ChartModel without a bus. ChartSetupFor derives an axis from a menu item
 * and the list it belongs to: limits, print format, unit and title. ChartModel takes such an axis
 * through SetAxis and gathers points through AddSample. Its left and bottom ranges are set by
 * hand, moved by the arrow and limit calls, or fitted to the points while auto scaling is on. Zoom
 * and the arrows end auto scaling and act on the visible ranges.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/menus/PrintFormat.h"
#include "app/monitor/ChartModel.h"

namespace tessaline {
namespace {

// Every item here belongs to device 5 named "PUMP    ", whose trailing spaces reach the chart
// title. The limits are raw values, before any scale from the format.
std::unique_ptr<MenuItemType> Item(DataType type, const char* format, TaggedValue min, TaggedValue max) {
    auto item = std::make_unique<MenuItemType>();
    item->deviceName = "PUMP    ";
    item->deviceId = 5;
    item->type = type;
    item->printFormat = format;
    item->minValue = std::move(min);
    item->maxValue = std::move(max);
    item->name = "Current";
    ParsePrintFormat(*item);
    return item;
}

TEST(ChartModel, CountModeNumbersThePointsAndThe10002ndRemovesTheFirst) {
    ChartModel chart;
    // In count mode AddSample's second argument is ignored, x is the sample's number counted from
    // 0, and y is the first argument.
    for (int i = 0; i < 10002; ++i) chart.AddSample(i * 2.0, 99.0);
    // The kept points run from x 1 to 10001, so kMaxPoints is 10001 and the 10002nd sample removed
    // the point at x 0.
    ASSERT_EQ(chart.Points().size(), ChartModel::kMaxPoints);
    EXPECT_EQ(chart.Points().front().x, 1);
    EXPECT_EQ(chart.Points().front().y, 2);
    EXPECT_EQ(chart.Points().back().x, 10001);
    EXPECT_EQ(chart.SampleCounter(), 10002u);

    chart.SetXCount(false);  // either click clears
    EXPECT_TRUE(chart.Points().empty());
    EXPECT_EQ(chart.SampleCounter(), 0u);
    chart.AddSample(1, 2.5);
    EXPECT_EQ(chart.Points().back().x, 2.5) << "time mode: seconds since the watch started";
    chart.SetXCount(true);
    EXPECT_TRUE(chart.Points().empty());
}

TEST(ChartModel, WithoutAutoXTheBottomAxisShowsTheNewestWidth) {
    ChartModel chart;
    chart.SetAutoX(false);
    // The 250 samples put x at 0..249, and with the default width of 100 the axis shows 149..249.
    for (int i = 0; i < 250; ++i) chart.AddSample(0, 0);
    EXPECT_EQ(chart.Bottom().min, 149);
    EXPECT_EQ(chart.Bottom().max, 249);
    chart.ApplyXWidth(0);
    EXPECT_EQ(chart.XWidth(), 100) << "a width of 0 is ignored";
    // A width of -20 is taken as 20.
    chart.ApplyXWidth(-20);
    EXPECT_EQ(chart.XWidth(), 20) << "a negative width would turn the axis over";
    // The next sample lands at x 250, so the window starts at 250 - 20 = 230.
    chart.AddSample(0, 0);
    EXPECT_EQ(chart.Bottom().min, 230);

    chart.Clear();
    // Clear also resets the counter, so the new point is at x 0 and the window is -20..0.
    chart.AddSample(0, 0);
    EXPECT_EQ(chart.Bottom().max, 0) << "after a clear the window follows the new points at once";
    EXPECT_EQ(chart.Bottom().min, -20);
}

TEST(ChartSetupFor, RangesByDisplayKind) {
    struct Case {
        const char* what;
        DataType type;
        const char* format;
        TaggedValue value;
        float min;
        float max;
        std::string format_;
    };
    // A scaled item takes its limits 0..1000 over the scale 100 of "%.2f", giving 0..10. A float
    // uses its value rounded half to even, r, as 0..2r or 2r..0; exactly 0 gives 0..1, while 0.4
    // gives 0..0. An integer format keeps the limits and uses "%0.0f". In every case the axis
    // format drops the text after the conversion.
    const Case cases[] = {
        {"scaled: limits over the scale", DataType::U16, "%.2f A", std::monostate{}, 0, 10, "%.2f"},
        {"float 0.4 rounds to 0", DataType::Float, "%.1f", 0.4, 0, 0, "%.1f"},
        {"float 0", DataType::Float, "%.1f", 0.0, 0, 1, "%.1f"},
        {"float -3.5 rounds to even -4", DataType::Float, "%.1f", -3.5, -8, 0, "%.1f"},
        {"float 2.5 rounds to even 2", DataType::Float, "%.1f", 2.5, 0, 4, "%.1f"},
        {"integer: limits as they are", DataType::U16, "%d rpm", std::monostate{}, 0, 1000, "%0.0f"},
    };
    for (const Case& c : cases) {
        // Every case uses the limits 0..1000, and only the float cases set a value.
        auto item = Item(c.type, c.format, std::int64_t{0}, std::int64_t{1000});
        item->SetValue(c.value);
        const ChartAxis axis = ChartSetupFor(*item, {});
        EXPECT_EQ(axis.min, c.min) << c.what;
        EXPECT_EQ(axis.max, c.max) << c.what;
        EXPECT_EQ(axis.format, c.format_) << c.what;
    }
}

TEST(ChartSetupFor, TitleNamesTheDeviceTheGroupAndTheItem) {
    ItemList items;
    // The first item in group 0x10 supplies the group name "Motor" in the title. The charted item
    // is the second one, at menuPos 1.
    items.push_back(Item(DataType::U8, "%d", std::int64_t{0}, std::int64_t{1}));
    items.back()->name = "Motor";
    items.back()->menuGroup = 0x10;
    items.push_back(Item(DataType::S16, "%.2f A", std::int64_t{-500}, std::int64_t{2500}));
    items.back()->menuGroup = 0x10;
    items.back()->menuPos = 1;
    const ChartAxis axis = ChartSetupFor(*items.back(), items);
    EXPECT_EQ(axis.title, "PUMP    :5->Motor->Current");
    EXPECT_EQ(axis.unit, "A");
    // The limits -500..2500 over the scale 100 of "%.2f" give -5..25, and the unit "A" is the text
    // after the conversion.
    EXPECT_EQ(axis.min, -5);
    EXPECT_EQ(axis.max, 25);

    // Once the first item moves to another group, it no longer names the charted item's group, and
    // the title skips it.
    items.front()->menuGroup = 0x20;
    EXPECT_EQ(ChartSetupFor(*items.back(), items).title, "PUMP    :5->Current") << "no group header found";
}

TEST(ChartModel, SetAxisSetsLimitsAndTextsUnlessAutoYWhichChangesOnlyTheTitles) {
    ChartModel chart;
    // The braces give format, unit, max, min and title in that order, so 10 is the maximum and -5
    // the minimum.
    chart.SetAxis({"%.2f", "A", 10, -5, "PUMP:5->Current"});
    EXPECT_EQ(chart.Left().min, -5);
    EXPECT_EQ(chart.Left().max, 10);
    EXPECT_EQ(chart.MaxText(), "10.00");
    EXPECT_EQ(chart.MinText(), "-5.00");
    EXPECT_EQ(chart.Title(), "PUMP:5->Current");
    EXPECT_EQ(chart.LeftTitle(), "A");

    // With AutoY on, SetAxis changes only the titles; the limits and their texts stay at 10 and
    // "10.00".
    chart.SetAutoY(true);
    chart.SetAxis({"%0.0f", "rpm", 4000, 0, "PUMP:5->Motor speed"});
    EXPECT_EQ(chart.Left().max, 10);
    EXPECT_EQ(chart.MaxText(), "10.00");
    EXPECT_EQ(chart.Title(), "PUMP:5->Motor speed");
    EXPECT_EQ(chart.LeftTitle(), "rpm");

    chart.SetAutoY(false);
    chart.SetAxis({"%d", "", 3, 1, "t"});
    EXPECT_EQ(chart.Left().max, 3);
    EXPECT_EQ(chart.MaxText(), "") << "a format that cannot print a real empties both";
    EXPECT_EQ(chart.MinText(), "");
}

TEST(ChartModel, ArrowsAndLimitButtons) {
    ChartModel chart;  // left 0 .. 1000
    chart.SetAutoY(true);
    // A step moves both limits by a tenth of the span: 1000 / 10 = 100, giving 100..1100.
    chart.StepY(+1);
    EXPECT_FALSE(chart.AutoY()) << "the arrows end automatic scaling";
    EXPECT_EQ(chart.Left().min, 100);
    EXPECT_EQ(chart.Left().max, 1100);
    chart.StepY(-1);
    // Two steps down from 100..1100 give -100..900.
    chart.StepY(-1);
    EXPECT_EQ(chart.Left().min, -100);

    // A maximum below the minimum of -100 is refused.
    chart.ApplyMaxY(-200);
    EXPECT_EQ(chart.Left().max, 900) << "not below the minimum";
    chart.ApplyMaxY(500);
    // 600 lies above the new maximum of 500 and is refused, while 50 is accepted.
    chart.ApplyMinY(600);
    EXPECT_EQ(chart.Left().min, -100) << "not above the maximum";
    chart.ApplyMinY(50);
    EXPECT_EQ(chart.Left().min, 50);
    EXPECT_EQ(chart.Left().max, 500);
    chart.SetAutoY(true);
    chart.ApplyMaxY(800);
    EXPECT_EQ(chart.Left().max, 500) << "ignored while the axis scales itself";
}

TEST(ChartModel, AutomaticAxesFitThePointsAndKeepTheirRangeWhenTurnedOff) {
    ChartModel chart;
    chart.SetAutoY(true);
    // Count mode puts these at x 0, 1 and 2, and the fitted left range is the y extremes -10..40.
    for (const double y : {40.0, -10.0, 30.0}) chart.AddSample(y, 0);
    EXPECT_EQ(chart.VisibleLeft().min, -10);
    EXPECT_EQ(chart.VisibleLeft().max, 40);
    EXPECT_EQ(chart.VisibleBottom().min, 0);
    EXPECT_EQ(chart.VisibleBottom().max, 2);

    // A tenth of the shown span of 50 is 5, so the fitted range moves to -5..45.
    chart.StepY(+1);
    EXPECT_FALSE(chart.AutoY());
    EXPECT_EQ(chart.VisibleLeft().min, -5) << "the arrows move what was shown";
    EXPECT_EQ(chart.VisibleLeft().max, 45);

    chart.SetAutoY(true);
    chart.Clear();
    // A single value of 7 is widened by 1 on each side.
    chart.AddSample(7, 0);
    EXPECT_EQ(chart.VisibleLeft().min, 6) << "a flat line gets a span";
    EXPECT_EQ(chart.VisibleLeft().max, 8);
    chart.SetAutoY(false);
    // With AutoY off, the point at 100 lies outside what is shown.
    chart.AddSample(100, 0);
    EXPECT_EQ(chart.VisibleLeft().max, 8) << "turned off, the axis stays where it was";
}

TEST(ChartModel, ZoomScalesBothVisibleRangesAboutTheirCentres) {
    ChartModel chart;  // left 0 .. 1000, auto X
    // This adds 121 points at x 0..120 and y 500. The bottom axis fits them while the left axis
    // stays at 0..1000.
    for (int i = 0; i <= 120; ++i) chart.AddSample(500, 0);
    // Zoom(120) divides each half span by 1.2 about its centre. The left half of 500 becomes about
    // 416.67 around 500, and the bottom half of 60 becomes 50 around 60, giving 10..110.
    chart.Zoom(120);
    EXPECT_FALSE(chart.AutoX());
    EXPECT_FALSE(chart.AutoY());
    EXPECT_DOUBLE_EQ(chart.VisibleLeft().min, 500 - 500 / 1.2);
    EXPECT_DOUBLE_EQ(chart.VisibleLeft().max, 500 + 500 / 1.2);
    EXPECT_DOUBLE_EQ(chart.VisibleBottom().min, 10);
    EXPECT_DOUBLE_EQ(chart.VisibleBottom().max, 110);
    // Zoom(80) divides by 0.8: the bottom half of 50 becomes 62.5 around 60, giving -2.5..122.5.
    chart.Zoom(80);
    EXPECT_DOUBLE_EQ(chart.VisibleBottom().min, -2.5);
    EXPECT_DOUBLE_EQ(chart.VisibleBottom().max, 122.5);
}

}  // namespace
}  // namespace tessaline
