/*
 * Tests how device error masks become user events. DeviceErrorUpdate stores each reported mask in
 * the device table and reports only the error records that newly raised bits touch.
 * ShowActiveErrors lists again the records active in the stored masks, and ListAllErrors lists
 * every record with its mask. TurnOnErrorReports sends one request to each device in the table.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "FakeDriver.h"
#include "RecordingUserPort.h"
#include "app/buslink/FrameId.h"
#include "app/monitor/DeviceErrors.h"

namespace tessaline {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::EventRow;
using testing::RecordingUserPort;

class DeviceErrorsTest : public ::testing::Test {
protected:
    DeviceTable devices{{5, "PUMP    ", 0}, {12, "HEATER  ", 0}, {20, "VALVE   ", 0}};
    // Error records are given as device, mask, name and text. The 0x0018 and 0x001F records cover
    // several bits, and device 20 has none.
    ErrorItemList errors{{5, 0x0001, "Overcurrent", "Motor current above limit"},
                         {5, 0x0002, "Overtemp", "Motor temperature above limit"},
                         {5, 0x0004, "Stall", "Motor does not turn"},
                         {5, 0x0018, "Sensor", "Speed sensor fault"},
                         {12, 0x001F, "Heater", "Heater fault"}};
    RecordingUserPort user;

    // Each report goes through the fixture's own table, so stored masks carry over between calls
    // within a test.
    void Report(std::uint16_t mask, std::uint8_t device) { DeviceErrorUpdate(devices, errors, user, mask, device); }
};

TEST_F(DeviceErrorsTest, OnlyNewlyRaisedBitsAreReported) {
    // 0x0005 raises 0x0001 and 0x0004. 0x0007 then adds only 0x0002, so the second call reports
    // that bit alone.
    Report(0x0005, 5);
    Report(0x0007, 5);
    // Within one call the events follow the order of the records.
    EXPECT_THAT(user.Events(), ElementsAre(EventRow{2, 5, "Overcurrent;Motor current above limit"},
                                           EventRow{2, 5, "Stall;Motor does not turn"},
                                           EventRow{2, 5, "Overtemp;Motor temperature above limit"}));
    EXPECT_EQ(devices[0].errorMask, 0x0007);
}

TEST_F(DeviceErrorsTest, AnErrorThatGoesAndComesBackIsReportedAgain) {
    Report(0x0004, 5);
    // Mask 0 clears the stored bits, so the next 0x0004 counts as newly raised.
    Report(0x0000, 5);
    Report(0x0004, 5);
    EXPECT_THAT(user.Events(), ElementsAre(EventRow{2, 5, "Stall;Motor does not turn"},
                                           EventRow{2, 5, "Stall;Motor does not turn"}));
}

TEST_F(DeviceErrorsTest, ARecordOfSeveralBitsIsListedOnceAndUnknownSourcesAddNothing) {
    // Both bits of 0x0018 belong to one record, so it yields a single event.
    Report(0x0018, 5);
    Report(0x0100, 5);  // no record covers it
    Report(0x0001, 40);  // not in the table
    Report(0x0003, 20);  // no error list
    EXPECT_THAT(user.Events(), ElementsAre(EventRow{2, 5, "Sensor;Speed sensor fault"}));
    EXPECT_EQ(devices[2].errorMask, 0x0003) << "stored all the same";
}

TEST_F(DeviceErrorsTest, ShowActiveListsEveryActiveErrorAgain) {
    Report(0x0005, 5);
    const auto before = user.Events().size();
    // Only 0x0001 and 0x0004 are active, and events are compared from the count taken before the
    // call.
    ShowActiveErrors(devices, errors, user);
    const auto events = user.Events();
    EXPECT_THAT(std::vector<EventRow>(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()),
                ElementsAre(EventRow{2, 5, "Overcurrent;Motor current above limit"},
                            EventRow{2, 5, "Stall;Motor does not turn"}));
}

TEST_F(DeviceErrorsTest, ListAllShowsEveryRecordWithItsMaskInHexadecimal) {
    // Each record is listed with status 0 and its mask in upper-case hex, without leading zeros
    // and with a trailing H: 0x0018 becomes 18H and 0x001F becomes 1FH.
    ListAllErrors(errors, user);
    const auto events = user.Events();
    ASSERT_EQ(events.size(), errors.size());
    EXPECT_EQ(events[0], (EventRow{0, 5, "Overcurrent;1H;Motor current above limit"}));
    EXPECT_EQ(events[3], (EventRow{0, 5, "Sensor;18H;Speed sensor fault"}));
    EXPECT_EQ(events[4], (EventRow{0, 12, "Heater;1FH;Heater fault"}));
}

TEST_F(DeviceErrorsTest, NothingActiveShowsNothing) {
    ShowActiveErrors(devices, errors, user);
    EXPECT_THAT(user.Events(), IsEmpty());
}

TEST_F(DeviceErrorsTest, TurnOnAsksEveryDeviceInTableOrderToReport) {
    testing::FakeDriver driver("libcorvane.so");
    ReceiveDispatch dispatch(user);
    BusLink link(user, dispatch, FAKE_DRIVER_DIR);
    link.SetConnectionType(2);
    ASSERT_TRUE(link.ConnectBus());
    // One request goes to each device, in table order.
    TurnOnErrorReports(link, devices);
    ASSERT_TRUE(link.WaitUntilSent(std::chrono::seconds(5)));
    std::vector<std::uint8_t> asked;
    for (const CanFrame& f : driver.WrittenFrames()) {
        EXPECT_EQ(FrameReg(f), 2);
        // Every request goes to register 2 with flags Rtr|R, from kPcNode.
        EXPECT_EQ(FrameFlags(f), fl::Rtr | fl::R);
        EXPECT_EQ(FrameSource(f), kPcNode);
        asked.push_back(FrameDest(f));
    }
    EXPECT_THAT(asked, ElementsAre(5, 12, 20));
    link.DisconnectBus();
}

}  // namespace
}  // namespace tessaline
