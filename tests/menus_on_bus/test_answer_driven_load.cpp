// The tools' load, devices side by side, through the Workbench and the scripted
// driver with a clock moved by hand: each device's blocks arrive whether it answered
// the scan at once or late, and each transfer keeps its own time-outs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "BlockBuilder.h"
#include "FakeDriver.h"
#include "ManualClock.h"
#include "RecordingUserPort.h"
#include "ScriptedDevices.h"
#include "app/Workbench.h"
#include "app/buslink/FrameId.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using testing::BlockBuilder;
using testing::EventRow;
using testing::FakeDriver;
using testing::ManualClock;
using testing::RecordingUserPort;

constexpr auto kStep = 10ms;

TransferBuffer MenuOf(int records, std::uint8_t firstReg) {
    BlockBuilder block;
    for (int i = 0; i < records; ++i) {
        block.Menu({.reg = static_cast<std::uint8_t>(firstReg + i), .shortName = "R", .name = "Register"});
    }
    return block.Sealed();
}

class AnswerDrivenLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        devices.driver = &driver;
        driver.setWriteHook(&testing::ScriptedDevices::OnWrite, &devices);
        workbench.SetConnectionType(2);
        ASSERT_TRUE(workbench.Connect(false));
        connectEvents = user.Events().size();  // "Connected"
    }
    void TearDown() override {
        driver.setWriteHook(nullptr, nullptr);
        user.BeginShutdown();
    }

    std::vector<EventRow> LoadEvents() const {
        const auto events = user.Events();
        return {events.begin() + static_cast<std::ptrdiff_t>(connectEvents), events.end()};
    }
    // Every frame sent so far, once the send queue has been flushed by disconnecting.
    std::vector<CanFrame> WrittenAtDisconnect() {
        workbench.Disconnect();
        return driver.WrittenFrames();
    }

    // Ticks as a tool's loop does until the tools' procedures end. The devices
    // answer each frame as it is written, so once a tick's frames are out and their
    // answers drained, a tick that sent nothing found nothing to answer: only then
    // does the clock move, kStep at a time. Returns how far it moved.
    std::chrono::milliseconds Run() {
        std::chrono::milliseconds elapsed{0};
        std::size_t written = 0;
        for (int tick = 0; workbench.AnswerDrivenRunning() && tick < 20000; ++tick) {
            workbench.Tick();
            EXPECT_TRUE(workbench.WaitUntilSent(5s));
            EXPECT_TRUE(driver.WaitIdle());
            const std::size_t now = driver.WrittenFrames().size();
            if (std::exchange(written, now) == now) {
                clock.Advance(kStep);
                elapsed += kStep;
            }
        }
        EXPECT_FALSE(workbench.AnswerDrivenRunning());
        return elapsed;
    }

    FakeDriver driver{"libcorvane.so"};
    testing::ScriptedDevices devices;
    RecordingUserPort user;
    ManualClock clock;
    Workbench workbench{user, FAKE_DRIVER_DIR, clock};
    std::size_t connectEvents = 0;
};

TEST_F(AnswerDrivenLoadTest, ADeviceThatAnswersItsProbeLateIsLoadedBesideTheFirst) {
    {
        std::lock_guard lock(devices.lock);
        auto& valve = devices.byNode[7];
        valve.name = "VALVE";
        valve.blocks[1] = MenuOf(12, 8);  // long enough to be under way when the pump is found
        valve.blocks[4] = BlockBuilder().Error(0x0001, "OV", "Overvoltage").Sealed();
        auto& pump = devices.byNode[3];
        pump.name = "PUMP";
        pump.answersLate = true;  // only once the valve's first block has been asked for
        pump.blocks[1] = MenuOf(2, 20);
        pump.blocks[4] = BlockBuilder().Error(0x0002, "DRY", "Dry run").Sealed();
    }
    ASSERT_TRUE(workbench.ScanAndLoadByAnswers());
    EXPECT_FALSE(workbench.LoadByAnswers({7})) << "one load at a time";
    Run();

    ASSERT_EQ(workbench.Devices().size(), 2u);
    EXPECT_EQ(workbench.Devices()[0].name, "PUMP    ");
    EXPECT_EQ(workbench.Devices()[1].id, 7);
    ASSERT_EQ(workbench.Items().size(), 14u);
    EXPECT_EQ(workbench.Items()[0]->deviceId, 3) << "records in ID order, whoever finished first";
    EXPECT_EQ(workbench.Items()[1]->regId, 21);
    EXPECT_EQ(workbench.Items()[2]->deviceName, "VALVE   ");
    ASSERT_EQ(workbench.Errors().size(), 2u);
    EXPECT_EQ(workbench.Errors()[0].errorText, "Dry run");
    ASSERT_EQ(workbench.Capture().LoadOutcomes().size(), 2u);
    for (const DeviceLoadOutcome& outcome : workbench.Capture().LoadOutcomes()) {
        EXPECT_EQ(outcome.menu, BlockOutcome::Loaded) << int(outcome.id);
        EXPECT_EQ(outcome.errors, BlockOutcome::Loaded) << int(outcome.id);
    }
    EXPECT_TRUE(LoadEvents().empty()) << ::testing::PrintToString(LoadEvents());
    EXPECT_TRUE(user.Errors().empty());
    EXPECT_EQ(workbench.Capture().CurrentPhase(), Workbench::Phase::Hidden);

    // The pump's menu list was asked for while the valve's was still coming.
    const auto written = WrittenAtDisconnect();
    const auto isMenuRequest = [](std::uint8_t node) {
        return [node](const CanFrame& f) {
            return FrameDest(f) == node && FrameReg(f) == 1 && FrameFlags(f) == (fl::Rtr | fl::R);
        };
    };
    const auto pumpRequest = std::find_if(written.begin(), written.end(), isMenuRequest(3));
    ASSERT_NE(pumpRequest, written.end());
    EXPECT_LT(std::find_if(written.begin(), written.end(), isMenuRequest(7)), pumpRequest);
    EXPECT_TRUE(std::any_of(pumpRequest, written.end(), [](const CanFrame& f) {
        return FrameDest(f) == 7 && FrameReg(f) == 1 && FrameFlags(f) == fl::Rtr;
    })) << "the valve's menu list was still being acknowledged";
    // Each device's reports are switched on once its error list is known.
    EXPECT_EQ(std::count_if(written.begin(), written.end(),
                            [](const CanFrame& f) { return FrameReg(f) == 2 && FrameFlags(f) == (fl::Rtr | fl::R); }),
              2);
}

// The valve's missing menu list ends at its idle time-out of 2 s and its error list
// follows; the pump's missing error list ends at 1 s; neither holds up the other.
TEST_F(AnswerDrivenLoadTest, EachTransferEndsOnItsOwnTimeOutAndTheOthersGoOn) {
    {
        std::lock_guard lock(devices.lock);
        auto& pump = devices.byNode[3];
        pump.blocks[1] = MenuOf(3, 8);
        auto& valve = devices.byNode[7];
        valve.blocks[4] = BlockBuilder().Error(0x0001, "OV", "Overvoltage").Sealed();
    }
    ASSERT_TRUE(workbench.LoadByAnswers({3, 7}));
    const auto elapsed = Run();
    EXPECT_GE(elapsed, 2000ms);
    EXPECT_LE(elapsed, 2000ms + kStep) << "the error list came at once after the time-out";

    EXPECT_EQ(workbench.Items().size(), 3u);
    EXPECT_EQ(workbench.Errors().size(), 1u);
    EXPECT_THAT(LoadEvents(), ElementsAre(EventRow{2, 3, "No error list"}, EventRow{2, 7, "No menu list"}));
    ASSERT_EQ(workbench.Capture().LoadOutcomes().size(), 2u);
    EXPECT_EQ(workbench.Capture().LoadOutcomes()[0].errors, BlockOutcome::TimedOut);
    EXPECT_EQ(workbench.Capture().LoadOutcomes()[1].menu, BlockOutcome::TimedOut);
    EXPECT_EQ(workbench.Capture().LoadOutcomes()[1].errors, BlockOutcome::Loaded);
    EXPECT_EQ(workbench.Capture().LoadFailures(), 2);
}

}  // namespace
}  // namespace tessaline
