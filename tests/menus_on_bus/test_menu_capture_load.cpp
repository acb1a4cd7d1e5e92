/*
 * Loads menu and error lists from scripted devices through MenuCapture on a CaptureRig, then reads
 * each register once. Each test puts blocks and register values into ScriptedDevices under its
 * lock, and the fake driver's write hook answers each request frame as it is written.
 * CaptureRig::RunLoad drives a load until the capture is Hidden; the outcomes, user events and
 * written frames are checked after that. The reading is ticked by hand. Before each tick the test
 * waits for the send queue to empty and the driver to go idle, so every answer is queued before
 * the capture looks for it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>

#include "BlockBuilder.h"
#include "CaptureRig.h"
#include "FakeDriver.h"
#include "RecordingUserPort.h"
#include "ScriptedDevices.h"
#include "app/menus/MenuCapture.h"
#include "app/buslink/FrameId.h"
#include "app/menus/ValueText.h"

namespace tessaline {
namespace {

using ::testing::ElementsAre;
using testing::BlockBuilder;
using testing::CaptureRig;
using testing::FakeDriver;
using testing::MenuRecord;
using testing::RecordingUserPort;

using Devices = testing::ScriptedDevices;

class LoadTest : public ::testing::Test {
protected:
    // The device table is set by hand rather than by a scan, so the tests can load nodes 3 and 7
    // directly.
    void SetUp() override {
        devices.driver = &driver;
        driver.setWriteHook(&Devices::OnWrite, &devices);
        bench.link.SetConnectionType(2);
        ASSERT_TRUE(bench.link.ConnectBus());

        bench.devices = {{3, "PUMP    ", 0}, {7, "VALVE   ", 0}};
    }
    // Clears the hook so the driver, which is destroyed after devices, keeps no pointer to them.
    void TearDown() override { driver.setWriteHook(nullptr, nullptr); }

    // Waits after the start and after each tick, so each read's answer is queued before the next
    // tick consumes it. The 1000-tick cap keeps a stuck read from hanging the test, and the check
    // after the loop fails the test instead.
    void ReadAll(MenuCapture& capture) {
        ASSERT_TRUE(capture.StartReadAll());
        AnswersQueued();
        for (int tick = 0; Reading(capture) && tick < 1000; ++tick) {
            capture.Tick();
            AnswersQueued();  // the answer to this tick's read
        }
        EXPECT_FALSE(Reading(capture));
    }
    // The requests sent so far have reached the devices, and their answers the queue.
    void AnswersQueued() {
        ASSERT_TRUE(bench.link.WaitUntilSent(std::chrono::seconds(5)));
        ASSERT_TRUE(driver.WaitIdle());
    }
    static bool Reading(const MenuCapture& capture) { return capture.CurrentPhase() == MenuCapture::Phase::Reading; }
    // Load returns at once. RunLoad drives it to the end, and the capture must then be Hidden
    // whatever each device's outcome.
    void Load(MenuCapture& capture, const std::vector<std::uint8_t>& ids) {
        capture.Load(ids);
        CaptureRig::RunLoad(capture);
        EXPECT_EQ(capture.CurrentPhase(), MenuCapture::Phase::Hidden);
    }

    FakeDriver driver{"libcorvane.so"};
    Devices devices;
    RecordingUserPort user;
    CaptureRig bench{user, FAKE_DRIVER_DIR};
};

TEST_F(LoadTest, LoadsMenusAndErrorListsThenReadsEveryRegisterOnce) {
    {
        std::lock_guard lock(devices.lock);
        auto& pump = devices.byNode[3];
        // The bytes 0xE8,0x03 are read low byte first, which the reading later shows as 1000. The
        // block holds three records: Speed, a group header on register 0, and Offset.
        pump.blocks[1] = BlockBuilder()
                             .Menu({.reg = 5, .typeCode = 2, .minBytes = {0, 0}, .maxBytes = {0xE8, 0x03},
                                    .shortName = "Spd", .printFormat = "%d rpm", .name = "Speed"})
                             .Menu({.reg = 0, .menuByte = 0x10, .shortName = "G", .name = "Settings"})
                             .Menu({.reg = 6, .menuByte = 0x11, .typeCode = 1, .shortName = "Off",
                                    .printFormat = "%d", .name = "Offset"})
                             .Sealed();
        pump.blocks[4] = BlockBuilder().Error(0x0001, "OV", "Overvoltage").Error(0x0006, "TMP", "Too hot").Sealed();
        pump.values[5] = {0xE8, 0x03};
        // A single byte 0xFF for Offset, which the reading shows as -1.
        pump.values[6] = {0xFF};
        auto& valve = devices.byNode[7];
        valve.blocks[1] = BlockBuilder()
                              .Menu({.reg = 9, .typeCode = 0, .shortName = "Pos", .printFormat = "%u %",
                                     .name = "Position"})
                              .Sealed();
        valve.values[9] = {42};
        // No error list: the valve never answers on register 4.
    }
    MenuCapture capture(bench.Shared());
    // Three pump records, one of them a group header, plus one valve record make four items. The
    // valve's error list times out and becomes the only event.
    Load(capture, {3, 7});
    EXPECT_EQ(capture.CurrentNode(), kNoNode);
    ASSERT_EQ(bench.items.size(), 4u);
    EXPECT_EQ(bench.items[0]->deviceName, "PUMP    ");
    EXPECT_TRUE(bench.items[1]->IsGroupHeader());
    EXPECT_EQ(bench.items[3]->deviceId, 7);
    ASSERT_EQ(bench.errors.size(), 2u);
    EXPECT_EQ(bench.errors[1].errorText, "Too hot");
    EXPECT_THAT(user.Events(), ElementsAre(testing::EventRow{2, 7, "No error list"}));
    ASSERT_EQ(capture.LoadOutcomes().size(), 2u);
    EXPECT_EQ(capture.LoadOutcomes()[0].menu, BlockOutcome::Loaded);
    EXPECT_EQ(capture.LoadOutcomes()[0].errors, BlockOutcome::Loaded);
    EXPECT_EQ(capture.LoadOutcomes()[1].id, 7);
    EXPECT_EQ(capture.LoadOutcomes()[1].menu, BlockOutcome::Loaded);
    EXPECT_EQ(capture.LoadOutcomes()[1].errors, BlockOutcome::TimedOut);

    // The pump's reports are switched on once its list is known; the valve's are not.
    ASSERT_TRUE(bench.link.WaitUntilSent(std::chrono::seconds(5)));
    // A register-2 frame with Rtr and R marks reports being switched on. Only the pump's error
    // list arrived, so only one such frame is expected.
    const auto written = driver.WrittenFrames();
    const auto reportsOn = std::count_if(written.begin(), written.end(), [](const CanFrame& f) {
        return FrameReg(f) == 2 && FrameFlags(f) == (fl::Rtr | fl::R);
    });
    EXPECT_EQ(reportsOn, 1);

    // A nonzero requestCount marks the valve's item as listened to, so ReadAll skips it and it
    // keeps no value.
    bench.items[3]->requestCount = 1;  // listened to: its value arrives anyway
    ReadAll(capture);
    EXPECT_EQ(ValueText(*bench.items[0], bench.items[0]->Value()), "1000");
    EXPECT_EQ(ValueText(*bench.items[2], bench.items[2]->Value()), "-1");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(bench.items[3]->Value())) << "not read: it is listened to";
    EXPECT_EQ(capture.Status(), "Records received:3") << "the read index, which counts the skipped header too";
    EXPECT_EQ(capture.ReadingItem(), nullptr) << "nothing is asked for once the reading is over";
    EXPECT_FALSE(capture.ReadAllTimedOut());
    EXPECT_TRUE(user.Errors().empty());
}

TEST_F(LoadTest, MissingMenuListIsAnEventAndTheLoadGoesOn) {
    {
        std::lock_guard lock(devices.lock);
        // Node 3 has only an error list, so its menu block must time out. That time-out counts
        // once in LoadFailures.
        devices.byNode[3].blocks[4] = BlockBuilder().Error(0x0001, "OV", "Overvoltage").Sealed();
    }
    MenuCapture capture(bench.Shared());
    Load(capture, {3});
    EXPECT_THAT(user.Events(), ElementsAre(testing::EventRow{2, 3, "No menu list"}));
    EXPECT_EQ(capture.LoadFailures(), 1);
    EXPECT_EQ(bench.errors.size(), 1u) << "the error list is loaded afterwards";
    ASSERT_EQ(capture.LoadOutcomes().size(), 1u);
    EXPECT_EQ(capture.LoadOutcomes()[0].menu, BlockOutcome::TimedOut);
    EXPECT_EQ(capture.LoadOutcomes()[0].errors, BlockOutcome::Loaded);
}

TEST_F(LoadTest, BadCheckWordShowsTheParserText) {
    {
        std::lock_guard lock(devices.lock);
        TransferBuffer block = BlockBuilder().Menu({}).Sealed();
        // Flipping every bit of the sealed block's first byte breaks its check. The block arrives
        // whole but is rejected, and no items are added.
        block[0] ^= 0xFF;
        devices.byNode[3].blocks[1] = block;
    }
    MenuCapture capture(bench.Shared());
    Load(capture, {3});
    EXPECT_THAT(user.Errors(), ElementsAre("CRC error"));
    EXPECT_TRUE(bench.items.empty());
    ASSERT_EQ(capture.LoadOutcomes().size(), 1u);
    EXPECT_EQ(capture.LoadOutcomes()[0].menu, BlockOutcome::CheckFailed) << "no time-out: the block arrived";
    EXPECT_EQ(capture.LoadOutcomes()[0].errors, BlockOutcome::TimedOut);
}

TEST_F(LoadTest, SilentRegisterEndsTheReadingAfterTenTicks) {
    {
        std::lock_guard lock(devices.lock);
        devices.byNode[3].blocks[1] = BlockBuilder().Menu({.reg = 5}).Menu({.reg = 6}).Sealed();
        devices.byNode[3].values[5] = {1};
    }
    MenuCapture capture(bench.Shared());
    Load(capture, {3});
    ASSERT_TRUE(capture.StartReadAll());
    AnswersQueued();
    // The counter lives outside the loop so the test can check the ticks spent reading: 1 answered
    // plus 10 unanswered gives 11.
    int ticks = 0;
    for (; Reading(capture) && ticks < 100; ++ticks) {
        capture.Tick();
        AnswersQueued();
    }
    EXPECT_EQ(ticks, 11) << "one tick answered, then ten unanswered reads";
    EXPECT_THAT(user.Errors(), ElementsAre("Timeout on reading registers"));
    EXPECT_TRUE(capture.ReadAllTimedOut());
    EXPECT_FALSE(bench.items[1]->ValueKnown()) << "a register that never answered has no value";
    EXPECT_EQ(ValueText(*bench.items[0], bench.items[0]->Value()), "1");
}

// With nothing loaded there is nothing to read, so StartReadAll refuses and no frame reaches the
// driver.
TEST_F(LoadTest, ReadAllWithNoItemsDoesNothing) {
    MenuCapture capture(bench.Shared());
    EXPECT_FALSE(capture.StartReadAll());
    EXPECT_EQ(driver.writtenCount(), 0u);
}

}  // namespace
}  // namespace tessaline
