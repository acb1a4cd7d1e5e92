/*
 * Checks how the menu register calls turn into frames on a bus link that is connected through the
 * fake driver. StartListening and StopListening keep a request count on the item. Each start sends
 * a request, and only the stop that brings the count to zero sends one. WriteItem encodes the
 * item's value by its type into the frame data. Device 255, group headers, null items and a
 * disconnected link send nothing, and each check reads the driver's frames only after the link
 * reports them all sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "FakeDriver.h"
#include "RecordingUserPort.h"
#include "app/DataType.h"
#include "app/buslink/FrameId.h"
#include "app/menus/RegisterAccess.h"

namespace tessaline {
namespace {

using testing::FakeDriver;
using testing::RecordingUserPort;

class RegisterAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        link.SetConnectionType(2);
        // ASSERT in SetUp skips the test body when the link cannot connect, so no test runs
        // against an unconnected bus.
        ASSERT_TRUE(link.ConnectBus());
        item.deviceId = 9;
        item.regId = 0x21;
    }
    // Every frame sent so far, once the link has handed them all to the driver.
    std::vector<CanFrame> Written() {
        // The link queues frames before the driver gets them, so reading the driver without this
        // wait could miss some. A timeout fails the test but still returns whatever arrived.
        EXPECT_TRUE(link.WaitUntilSent(std::chrono::seconds(5)));
        return driver.WrittenFrames();
    }
    // The Fl byte (remote bit included) of every frame sent so far.
    std::vector<int> SentFlags() {
        std::vector<int> flags;
        for (const CanFrame& f : Written()) flags.push_back(FrameFlags(f));
        return flags;
    }

    RecordingUserPort user;
    ReceiveDispatch dispatch{user};
    FakeDriver driver{"libcorvane.so"};
    BusLink link{user, dispatch, FAKE_DRIVER_DIR};
    MenuItemType item;
};

TEST_F(RegisterAccessTest, ListeningIsCountedAndTheLastStopIsSent) {
    StartListening(link, item);
    StartListening(link, item);
    // The count drops from 2 to 1 here, so no stop frame goes out yet.
    StopListening(link, &item);
    EXPECT_EQ(SentFlags(), (std::vector<int>{0xC0, 0xC0})) << "two starts and no stop yet";
    StopListening(link, &item);
    EXPECT_EQ(SentFlags(), (std::vector<int>{0xC0, 0xC0, 0x80}));
    // A third stop at count 0 neither sends a frame nor takes the count below zero.
    StopListening(link, &item);
    EXPECT_EQ(item.requestCount.load(), 0);
    EXPECT_EQ(Written().size(), 3u) << "nothing to stop at count 0";
    const auto frames = Written();
    // The first request is compared with the id that MakeFrameId builds for device 9, register
    // 0x21 and flags 0xC0.
    EXPECT_EQ(std::uint32_t{frames[0].Id}, MakeFrameId(3, 9, 63, 0x21, 0xC0));
}

TEST_F(RegisterAccessTest, NoDeviceGroupHeaderAndNoItem) {
    // With device 255 the count still rises as for any other device, yet no frame leaves the link.
    item.deviceId = 255;
    StartListening(link, item);
    EXPECT_EQ(item.requestCount.load(), 1) << "counted";
    EXPECT_EQ(Written().size(), 0u) << "but not sent";

    // An item whose register is kGroupHeaderReg is ignored by every call, and so is a null item:
    // no frame is sent and the count is untouched.
    MenuItemType header;
    header.menuGroup = 0x10;
    header.regId = kGroupHeaderReg;
    StartListening(link, header);
    StopListening(link, &header);
    StopListening(link, nullptr);
    WriteItem(link, &header, false);
    WriteItem(link, nullptr, false);
    EXPECT_EQ(header.requestCount.load(), 0);
    EXPECT_EQ(Written().size(), 0u);
}

TEST_F(RegisterAccessTest, WriteSendsTheEncodedValueWithItsFlags) {
    struct Case {
        DataType type;
        TaggedValue value;
        bool program;
        std::vector<std::uint8_t> bytes;
    };
    // U16 1234.6 is rounded to 1235 = 0x04D3 and sent low byte first. S8 -1 is the single byte
    // 0xFF, and an Str8 string is cut to its first 8 characters.
    const Case cases[] = {
        {DataType::U16, 1234.6, false, {0xD3, 0x04}},
        {DataType::S8, std::int64_t{-1}, true, {0xFF}},
        {DataType::Str8, std::string("ABCDEFGHIJ"), false, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
    };
    for (const auto& c : cases) {
        // Written frames pile up across the cases, so each case checks only the one frame added
        // after its own starting count.
        const std::size_t before = Written().size();
        item.type = c.type;
        item.SetValue(c.value);
        WriteItem(link, &item, c.program);
        const auto frames = Written();
        ASSERT_EQ(frames.size(), before + 1);
        const CanFrame& f = frames.back();
        // The two expected ids differ only in the bit 0x00080000, which is the one the program
        // argument changes.
        EXPECT_EQ(std::uint32_t{f.Id}, c.program ? 0x192E3F21u : 0x19263F21u);
        EXPECT_EQ(f.FrameFormat, 0x80);
        EXPECT_EQ(std::vector<std::uint8_t>(f.Data, f.Data + f.Dlc), c.bytes);
    }
}

TEST_F(RegisterAccessTest, WriteWhileDisconnectedSendsAndReportsNothing) {
    // A write after DisconnectBus is dropped quietly: no frame reaches the driver and the user
    // port records no error.
    link.DisconnectBus();
    item.type = DataType::U8;
    item.SetValue(std::int64_t{5});
    WriteItem(link, &item, false);
    EXPECT_EQ(Written().size(), 0u);
    EXPECT_TRUE(user.Errors().empty());
}

}  // namespace
}  // namespace tessaline
