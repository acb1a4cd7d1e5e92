// Error reports of devices and the lines of their error list records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/buslink/FrameId.h"
#include "app/monitor/DeviceErrors.h"

namespace tessaline {
namespace {

using ::testing::ElementsAre;

CanFrame Report(std::uint8_t device, std::uint16_t mask, std::uint8_t dlc = 2) {
    CanFrame frame{};
    frame.Id = MakeFrameId(3, kPcNode, device, 2, 0);
    frame.FrameFormat = UCAN_FORMAT_EXTENDED;
    frame.Dlc = dlc;
    frame.Data[0] = static_cast<std::uint8_t>(mask);
    frame.Data[1] = static_cast<std::uint8_t>(mask >> 8);
    return frame;
}

std::vector<std::string> LinesFor(const ErrorItemList& errors, std::uint8_t device, std::uint16_t bits) {
    std::vector<std::string> lines;
    for (const ErrItemType* record : ErrorRecordsFor(errors, device, bits)) lines.push_back(ErrorReportLine(*record));
    return lines;
}

const ErrorItemList kErrors = {
    {5, 0x0001, "Overcurrent", "Motor current above limit"},
    {5, 0x0004, "Overtemp", "Motor too hot"},
    {5, 0x0006, "Any heat", "Heat or sensor"},
    {12, 0x0002, "Open", "Sensor open"},
    {5, 0x0002, "Late", "A record of 5 after another device's"},
};

TEST(DeviceErrors, OnlyNewlyRaisedBitsAreReported) {
    DeviceTable devices = {{5, "PUMP    ", 0}, {12, "HEATER  ", 0}};
    const auto raise = [&](std::uint16_t mask) {
        const auto report = ErrorReportOf(Report(5, mask));
        return report ? UpdateDeviceErrors(devices, *report) : std::uint16_t{0xDEAD};
    };
    EXPECT_EQ(raise(0x0005), 0x0005);
    EXPECT_EQ(raise(0x0007), 0x0002);
    EXPECT_EQ(raise(0x0000), 0x0000);
    EXPECT_EQ(raise(0x0004), 0x0004) << "raised again after it went away";
    EXPECT_EQ(devices[0].errorMask, 0x0004);
    EXPECT_EQ(UpdateDeviceErrors(devices, {40, 0x0001}), 0) << "a device the scan did not find";
}

TEST(DeviceErrors, ReportFrames) {
    EXPECT_EQ(ErrorReportOf(Report(5, 0x1234))->mask, 0x1234);
    EXPECT_EQ(ErrorReportOf(Report(5, 0x1234, 1))->mask, 0x0034) << "a missing byte counts as 0";
    EXPECT_EQ(ErrorReportOf(Report(5, 0x1234))->device, 5);
    CanFrame request = Report(5, 0);
    request.FrameFormat |= UCAN_FORMAT_REMOTE;
    EXPECT_FALSE(ErrorReportOf(request));
}

TEST(DeviceErrors, LinesOfTheRecordsThatShareABit) {
    EXPECT_THAT(LinesFor(kErrors, 5, 0x0004), ElementsAre("Overtemp;Motor too hot", "Any heat;Heat or sensor"));
    EXPECT_THAT(LinesFor(kErrors, 5, 0x0002), ElementsAre("Any heat;Heat or sensor"))
        << "the search ends at the first record of another device";
    EXPECT_THAT(LinesFor(kErrors, 5, 0), ElementsAre());
    EXPECT_THAT(LinesFor(kErrors, 7, 0xFFFF), ElementsAre());
    EXPECT_EQ(ErrorCatalogueLine({5, 0x001F, "Name", "Text"}), "Name;1FH;Text");
    EXPECT_EQ(ErrorCatalogueLine({5, 0, "Name", "Text"}), "Name;0H;Text");
}

}  // namespace
}  // namespace tessaline
