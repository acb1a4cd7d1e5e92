// The tools' scan, which ends on the answers, through the scripted driver and a
// clock moved by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "FakeDriver.h"
#include "HeldWrites.h"
#include "ManualClock.h"
#include "RecordingUserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/FrameId.h"
#include "app/menus/AnswerDrivenScan.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::FakeDriver;
using testing::ManualClock;
using testing::RecordingUserPort;

CanFrame NameAnswer(std::uint8_t id, const std::string& name) {
    CanFrame f{};
    f.Id = MakeFrameId(3, kPcNode, id, 0, 0);
    f.FrameFormat = UCAN_FORMAT_EXTENDED;
    f.Dlc = static_cast<std::uint8_t>(name.size());
    std::copy(name.begin(), name.end(), f.Data);
    return f;
}

// Devices that answer each probe of their own address as it goes out (only the
// first one with answerOnce).
struct Devices {
    std::mutex lock;
    std::map<std::uint8_t, std::string> names;
    bool answerOnce = false;
    std::set<std::uint8_t> answered;
    FakeDriver* driver = nullptr;

    static void OnWrite(const CanFrame* frame, void* context) {
        auto* self = static_cast<Devices*>(context);
        if (FrameReg(*frame) != 0 || !FrameIsRequest(*frame)) return;
        std::lock_guard lock(self->lock);
        const auto found = self->names.find(FrameDest(*frame));
        if (found == self->names.end() || (self->answerOnce && !self->answered.insert(found->first).second)) return;
        self->driver->Deliver({NameAnswer(found->first, found->second)});
    }
};

class AnswerDrivenScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        devices.driver = &driver;
        driver.setWriteHook(&Devices::OnWrite, &devices);
        link.SetConnectionType(2);
        ASSERT_TRUE(link.ConnectBus());
    }
    void TearDown() override {
        driver.setWriteHook(nullptr, nullptr);
        dispatch.DetachFilter();
        link.DisconnectBus();
    }

    // Polls once the probes queued so far have reached the driver and the answers
    // they drew have been drained.
    void Poll() {
        ASSERT_TRUE(link.WaitUntilSent(5s));
        ASSERT_TRUE(driver.WaitIdle());
        scan.Poll();
    }

    // Checks that the scan runs until wait has passed, and not a millisecond more.
    void ExpectEndAfter(std::chrono::milliseconds wait) {
        clock.Advance(wait - 1ms);
        Poll();
        EXPECT_TRUE(scan.Running()) << "before " << wait.count() << " ms";
        clock.Advance(1ms);
        Poll();
        EXPECT_FALSE(scan.Running()) << "after " << wait.count() << " ms";
    }

    FakeDriver driver{"libcorvane.so"};
    Devices devices;
    RecordingUserPort user;
    ManualClock clock;
    ReceiveDispatch dispatch{user};
    BusLink link{user, dispatch, FAKE_DRIVER_DIR, clock};
    DeviceTable table;
    AnswerDrivenScan scan{user, link, dispatch, clock, table};
};

TEST_F(AnswerDrivenScanTest, EndsAQuietPeriodAfterTheFirstDeviceAnswersAgain) {
    devices.names = {{12, "PUMP"}, {3, "ABC"}, {7, "VALVE123"}};
    ASSERT_TRUE(scan.Start());
    Poll();  // the three names; 3 answered first and is probed again
    Poll();  // its second answer: every probe is through
    ExpectEndAfter(AnswerDrivenScan::kQuietPeriod);
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].id, 3);
    EXPECT_EQ(table[1].name, "VALVE123");
    EXPECT_EQ(table[2].name, "PUMP    ");
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Idle);
    EXPECT_TRUE(user.Errors().empty());

    const auto written = driver.WrittenFrames();
    ASSERT_EQ(written.size(), 64u);
    for (std::uint8_t node = 0; node <= kLastProbedNode; ++node) {
        EXPECT_EQ(std::uint32_t{written[node].Id}, MakeFrameId(3, node, kPcNode, 0, fl::Rtr));
    }
    EXPECT_EQ(FrameDest(written[63]), 3) << "the first device to answer, probed again";
}

TEST_F(AnswerDrivenScanTest, UntilTheFirstDeviceAnswersAgainItWaitsTheWindowsSecond) {
    devices.names = {{3, "ABC"}, {7, "VALVE"}};
    devices.answerOnce = true;
    ASSERT_TRUE(scan.Start());
    Poll();
    ExpectEndAfter(AnswerDrivenScan::kSilence);  // a probe may still be on its way
    EXPECT_EQ(table.size(), 2u);
}

TEST_F(AnswerDrivenScanTest, ALateNewDeviceMovesTheEnd) {
    devices.names = {{3, "ABC"}};
    ASSERT_TRUE(scan.Start());
    Poll();
    Poll();
    clock.Advance(60ms);
    driver.Deliver({NameAnswer(40, "LATE")});
    Poll();
    ExpectEndAfter(AnswerDrivenScan::kQuietPeriod);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].id, 40);
}

TEST_F(AnswerDrivenScanTest, WithoutAnAnswerItWaitsTheWindowsSecondAndSaysSo) {
    table = {{8, "OLDER   ", 0}};
    ASSERT_TRUE(scan.Start());
    ExpectEndAfter(AnswerDrivenScan::kSilence);
    EXPECT_TRUE(table.empty());
    EXPECT_THAT(user.Errors(), ElementsAre("No devices online. Check connection and power! Try again"));
}

// A stalled adapter fills the send queue: the probe it refuses ends the scan.
TEST_F(AnswerDrivenScanTest, ARefusedProbeAbandonsTheScanAndKeepsTheTable) {
    table = {{4, "OLD     ", 0}};
    testing::HeldWrites held(driver);
    ASSERT_EQ(link.SendFrame(3, 40, 63, 9, 0x80), UCAN_OK);
    ASSERT_TRUE(held.WaitUntilHolding());
    for (std::size_t i = 5; i < FrameSender::kCapacity; ++i) ASSERT_EQ(link.SendFrame(3, 40, 63, 9, 0x80), UCAN_OK);
    EXPECT_FALSE(scan.Start());
    EXPECT_FALSE(scan.Running());
    EXPECT_EQ(link.SendRefused(), 1u) << "probing stops at the first refusal";
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Idle);
    held.Release();
    ASSERT_TRUE(link.WaitUntilSent(10s));
}

}  // namespace
}  // namespace tessaline
