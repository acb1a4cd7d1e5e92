/*
 * Scans for devices through MenuCapture, using a fake driver whose write hook answers the probes.
 * When the probe to node 62 goes out, NameAnswers replies with every scripted name, repeated as
 * asked. It also sends three frames that are not name answers, and the scan lists none of them.
 * Scan starts the capture and waits for every probe to be sent and answered. It then ticks by hand
 * while the phase is Scanning and reports how many ticks that took. The tests cover zero, one and
 * several devices, the probe frames themselves, and a full send queue.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>

#include "CaptureRig.h"
#include "FakeDriver.h"
#include "HeldWrites.h"
#include "RecordingUserPort.h"
#include "app/menus/MenuCapture.h"
#include "app/buslink/FrameId.h"

namespace tessaline {
namespace {

using ::testing::ElementsAre;
using testing::CaptureRig;
using testing::FakeDriver;
using testing::RecordingUserPort;

// Devices that answer the scan probe with their name, as the fake driver's write
// hook sees each probe go out.
struct NameAnswers {
    std::mutex lock;
    std::vector<std::pair<std::uint8_t, std::string>> devices;  // in answer order
    // How many times the whole list is sent for each probe. Duplicate answers must not add
    // devices: with 2, three lines still result.
    int repeats = 1;
    FakeDriver* driver = nullptr;

    static void OnWrite(const CanFrame* frame, void* context) {
        auto* self = static_cast<NameAnswers*>(context);
        // Probes go out to nodes 0 through 62 in order. Answering only node 62's probe means every
        // answer arrives once the sweep's last probe is written.
        if (FrameReg(*frame) != 0 || !FrameIsRequest(*frame) || FrameDest(*frame) != 62) return;
        std::vector<CanFrame> answers;
        std::lock_guard lock(self->lock);
        for (int r = 0; r < self->repeats; ++r) {
            for (const auto& [id, name] : self->devices) {
                CanFrame f{};
                f.Id = MakeFrameId(3, 63, id, 0, 0);
                f.FrameFormat = UCAN_FORMAT_EXTENDED;
                f.Dlc = static_cast<std::uint8_t>(name.size());
                std::copy(name.begin(), name.end(), f.Data);
                answers.push_back(f);
            }
        }
        // Frames that are not name answers: a request, one with Q set, one to node 5.
        CanFrame request{};
        request.Id = MakeFrameId(3, 63, 40, 0, 0x80);
        request.FrameFormat = UCAN_FORMAT_EXTENDED | UCAN_FORMAT_REMOTE;
        request.Dlc = 0;
        CanFrame write = request;
        write.Id = MakeFrameId(3, 63, 41, 0, fl::Q | fl::W);
        write.FrameFormat = UCAN_FORMAT_EXTENDED;
        write.Dlc = 2;
        CanFrame elsewhere = write;
        elsewhere.Id = MakeFrameId(3, 5, 42, 0, 0);
        answers.insert(answers.end(), {request, write, elsewhere});
        self->driver->Deliver(answers);
    }
};

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        answers.driver = &driver;
        driver.setWriteHook(&NameAnswers::OnWrite, &answers);
        bench.link.SetConnectionType(2);
        ASSERT_TRUE(bench.link.ConnectBus());
    }
    void TearDown() override { driver.setWriteHook(nullptr, nullptr); }

    // Runs the scan with the timer driven by hand; answers arrive before the first
    // tick. Returns the phase the scan ends in.
    MenuCapture::Phase Scan(MenuCapture& capture, int& ticks) {
        capture.StartScan();
        // Waiting for the queue and the driver means every answer was delivered before the first
        // Tick, so the tick count does not depend on thread timing. The cap of 100 stops a scan
        // that never leaves Scanning.
        EXPECT_TRUE(bench.link.WaitUntilSent(std::chrono::seconds(5)));
        EXPECT_TRUE(driver.WaitIdle());
        ticks = 0;
        while (capture.CurrentPhase() == MenuCapture::Phase::Scanning && ticks < 100) {
            capture.Tick();
            ++ticks;
        }
        return capture.CurrentPhase();
    }

    FakeDriver driver{"libcorvane.so"};
    NameAnswers answers;
    RecordingUserPort user;
    CaptureRig bench{user, FAKE_DRIVER_DIR};
};

TEST_F(ScanTest, ProbesEveryAddressAndListsDevicesInIdOrder) {
    answers.devices = {{12, "PUMP"}, {3, "ABC"}, {7, "VALVE123"}};
    answers.repeats = 2;
    MenuCapture capture(bench.Shared());
    int ticks = 0;
    EXPECT_EQ(Scan(capture, ticks), MenuCapture::Phase::Choosing);
    EXPECT_EQ(ticks, MenuCapture::kCountdownTicks) << "ends ten ticks after the last new device";
    EXPECT_THAT(capture.DeviceLines(), ElementsAre("ID=3   ABC     ", "ID=7   VALVE123", "ID=12   PUMP    "));
    EXPECT_EQ(capture.Status(), "Select Device(s)");
    EXPECT_EQ(capture.CurrentNode(), kNoNode);
    EXPECT_EQ(bench.dispatch.Mode(), ReceiveMode::Idle);

    const auto written = driver.WrittenFrames();
    // One probe for each node from 0 through 62, each with the same flags and format and no data
    // bytes: 63 frames in all.
    ASSERT_EQ(written.size(), 63u);
    for (std::uint8_t node = 0; node <= 62; ++node) {
        EXPECT_EQ(std::uint32_t{written[node].Id}, MakeFrameId(3, node, 63, 0, 0x80));
        EXPECT_EQ(written[node].FrameFormat, 0xC0);
        EXPECT_EQ(written[node].Dlc, 0);
    }
}

TEST_F(ScanTest, NoAnswerShowsTheErrorDialog) {
    MenuCapture capture(bench.Shared());
    int ticks = 0;
    EXPECT_EQ(Scan(capture, ticks), MenuCapture::Phase::Hidden);
    EXPECT_THAT(user.Errors(), ElementsAre("No devices online. Check connection and power! Try again"));
}

TEST_F(ScanTest, OneDeviceIsLoadedWithoutChoosing) {
    answers.devices = {{9, "X"}};
    MenuCapture capture(bench.Shared());
    int ticks = 0;
    // With exactly one device, the choosing step is skipped and loading starts on it. Its
    // one-character name is padded to eight.
    EXPECT_EQ(Scan(capture, ticks), MenuCapture::Phase::Loading);
    EXPECT_EQ(DeviceName(bench.devices, 9), "X       ");
    EXPECT_EQ(capture.CurrentNode(), 9);
    EXPECT_EQ(capture.Status(), "Getting menu file(s) for ID:9");
}

// A stalled adapter fills the send queue: the probe it refuses ends the scan.
TEST_F(ScanTest, ARefusedProbeAbandonsTheScanAndKeepsTheTable) {
    bench.devices = {{8, "OLDER   ", 0}, {4, "OLD     ", 0}};
    testing::HeldWrites held(driver);
    // The driver holds this first frame. The loop then fills the queue up to kCapacity minus 5,
    // leaving room for five probes, so the probe to node 5 is the one refused.
    ASSERT_EQ(bench.link.SendFrame(3, 40, 63, 9, 0x80), UCAN_OK);
    ASSERT_TRUE(held.WaitUntilHolding());
    for (std::size_t i = 5; i < FrameSender::kCapacity; ++i) ASSERT_EQ(bench.link.SendFrame(3, 40, 63, 9, 0x80), UCAN_OK);
    MenuCapture capture(bench.Shared());
    capture.StartScan();
    EXPECT_EQ(capture.CurrentPhase(), MenuCapture::Phase::Choosing) << "the old table is offered at once";
    // The kept table is listed in ID order, 4 before 8, although it was set with 8 first.
    EXPECT_THAT(capture.DeviceLines(), ElementsAre("ID=4   OLD     ", "ID=8   OLDER   "));
    EXPECT_EQ(bench.link.SendRefused(), 1u) << "probing stops at the first refusal";

    held.Release();
    ASSERT_TRUE(bench.link.WaitUntilSent(std::chrono::seconds(10)));
    const auto written = driver.WrittenFrames();
    // After release, the held frame, the kCapacity minus 5 fillers and the five probes make
    // kCapacity plus 1.
    ASSERT_EQ(written.size(), FrameSender::kCapacity + 1);
    for (std::uint8_t node = 0; node < 5; ++node) {
        EXPECT_EQ(FrameDest(written[written.size() - 5 + node]), node) << "the probes that found room";
    }
}

TEST(DeviceName, AdapterTableAndPadding) {
    const DeviceTable table = {{3, "ABC     ", 0}};
    // ID 253 resolves without a table entry, and an ID that is not in the table gives an empty
    // string.
    EXPECT_EQ(DeviceName(table, 253), "USBCAN");
    EXPECT_EQ(DeviceName(table, 3), "ABC     ");
    EXPECT_EQ(DeviceName(table, 4), "");
    const std::uint8_t withZero[] = {'A', 'B', 0, 'C'};
    // Names are padded to eight characters. A byte above 0x7F comes back in its two-byte UTF-8
    // form.
    EXPECT_EQ(PaddedDeviceName(withZero, 4), "AB      ") << "a zero byte ends a device text";
    const std::uint8_t latin1[] = {'T', 0xB0};
    EXPECT_EQ(PaddedDeviceName(latin1, 2), "T\xC2\xB0      ") << "device bytes are single characters";
}

}  // namespace
}  // namespace tessaline
