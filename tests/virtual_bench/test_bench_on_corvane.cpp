// The workbench core through the real libcorvane.so and a pseudo-terminal against
// the default bench: scan, menu load, reading every register, listening, writes,
// programming and error reports, as a service engineer meets them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "BenchOnCorvane.h"
#include "app/buslink/FrameId.h"
#include "app/menus/AnswerMatches.h"
#include "app/menus/MenuCapture.h"
#include "app/menus/RegisterAccess.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::BenchOnCorvane;

// Adds lookups over the workbench's loaded items and over the bench's own registers, so a test can
// compare what the workbench saw with what the bench holds.
class BenchOnCorvaneTest : public BenchOnCorvane {
protected:
    // Searches core.items one by one for a matching device and register. A miss records a
    // non-fatal failure and hands back one shared static item, so the test goes on without a
    // dangling reference.
    MenuItemType& Item(std::uint8_t device, std::uint8_t reg) {
        for (auto& item : core.items) {
            if (item->deviceId == device && item->regId == reg) return *item;
        }
        ADD_FAILURE() << "no item " << int(reg) << " of device " << int(device);
        // Every miss returns this same object, so a value set on it by one miss is seen by the
        // next.
        static MenuItemType none;
        return none;
    }

    // Loads the menus of the given devices after a scan.
    void ScanAndLoad(const std::vector<std::uint8_t>& ids) {
        // The scan runs first. RunTimer then drives the capture until the load asked for by Load
        // is done. An ASSERT in this helper only leaves the helper; the calling test keeps
        // running.
        MenuCapture capture(core.Shared());
        Scan(capture);
        capture.Load(ids);
        RunTimer(capture);
        ASSERT_THAT(user.Errors(), ::testing::IsEmpty());
    }

    // Value frames of item taken from RxQueue within timeout, at most wanted.
    int ValueFrames(MenuItemType& item, int wanted, std::chrono::milliseconds timeout) {
        // Each turn waits up to 50 ms for a frame signal and then drains the whole receive queue.
        // Frames that AnswerMatches rejects for this item and the PC node are dropped. Because one
        // drain can count several frames, the result can exceed wanted. For example, frames every
        // 100 ms give 3 within a 3000 ms timeout.
        int count = 0;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (count < wanted && std::chrono::steady_clock::now() < deadline) {
            core.dispatch.canMsg.Wait(50ms);
            core.dispatch.rxQueue.TakeAll([&](const CanFrame& frame) {
                if (AnswerMatches(&item, frame, kPcNode)) ++count;
            });
        }
        return count;
    }

    bench::RegisterValue BenchValue(std::uint8_t device, std::uint8_t reg) {
        // Reads the device's stored value directly on the bus at bench time 0, bypassing the
        // workbench. The device and its register must exist, since the result is dereferenced.
        return OnBus([&](bench::VirtualBus& bus) { return *bus.DeviceAt(device)->Value(reg, bench::BenchTime{0}); });
    }
};

TEST_F(BenchOnCorvaneTest, ScanFindsEveryDeviceWithItsNameButNotASilentOne) {
    MenuCapture capture(core.Shared());
    // The scan result lists the addresses in ascending order, and each device line pads its name
    // to a fixed width.
    EXPECT_EQ(Scan(capture), (std::vector<std::uint8_t>{5, 12, 20, 33}));
    EXPECT_EQ(capture.DeviceLines(), (std::vector<std::string>{"ID=5   PUMP    ", "ID=12   HEATER  ", "ID=20   VALVE   ",
                                                               "ID=33   LOADTEST"}));

    // A silent device no longer answers the scan, so address 12 drops out of the second result.
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(12)->Faults().silent = true; });
    EXPECT_EQ(Scan(capture), (std::vector<std::uint8_t>{5, 20, 33}));
}

TEST_F(BenchOnCorvaneTest, ReadingEveryRegisterGivesTheBenchsValues) {
    ScanAndLoad({5, 12, 20});
    MenuCapture capture(core.Shared());
    ASSERT_TRUE(capture.StartReadAll());
    RunTimer(capture);
    ASSERT_THAT(user.Errors(), ::testing::IsEmpty());
    int compared = 0;
    for (const auto& device : Description().devices) {
        for (const auto& entry : device.menu) {
            // Group headers, generated entries and every register of device 33 are skipped.
            if (entry.IsGroupHeader() || entry.generator || device.address == 33) continue;
            SCOPED_TRACE(entry.name);
            const TaggedValue value = Item(device.address, entry.reg).Value();
            const bench::RegisterValue expected = BenchValue(device.address, entry.reg);
            if (const auto* text = std::get_if<std::string>(&expected)) {
                EXPECT_EQ(std::get<std::string>(value), *text);
            } else if (const auto* real = std::get_if<float>(&expected)) {
                // The workbench keeps reals as double. Narrowing to float compares them at the
                // precision the bench stores.
                EXPECT_FLOAT_EQ(static_cast<float>(std::get<double>(value)), *real);
            } else {
                EXPECT_EQ(std::get<std::int64_t>(value), std::get<std::int64_t>(expected));
            }
            ++compared;
        }
    }
    // Guards against a loop that skipped everything and compared nothing.
    EXPECT_GE(compared, 20);
}

TEST_F(BenchOnCorvaneTest, ListeningBringsValuesUntilTheLastListenerStops) {
    ScanAndLoad({5});
    MenuItemType& setpoint = Item(5, 9);
    core.dispatch.SetReceiveMode(ReceiveMode::Browsing, &setpoint);
    // Two starts register two listeners on the same item, so the first stop below leaves one
    // running.
    StartListening(core.link, setpoint);
    StartListening(core.link, setpoint);
    EXPECT_EQ(ValueFrames(setpoint, 3, 3000ms), 3) << "every 100 ms";
    StopListening(core.link, &setpoint);
    EXPECT_EQ(ValueFrames(setpoint, 2, 3000ms), 2) << "one listener is left";
    StopListening(core.link, &setpoint);
    // Drains a frame that may already have been under way when the last listener stopped. Only the
    // following 500 ms wait must then see nothing.
    ValueFrames(setpoint, 1, 200ms);  // what was under way
    EXPECT_EQ(ValueFrames(setpoint, 1, 500ms), 0);
    core.dispatch.DetachFilter();
}

TEST_F(BenchOnCorvaneTest, WritesAreLimitedIgnoredWhenReadOnlyAndProgrammedValuesSurvivePower) {
    ScanAndLoad({5});
    MenuItemType& setpoint = Item(5, 9);  // u16 0..3000, writable, NV
    MenuItemType& hours = Item(5, 13);    // u32, read-only at every level
    core.dispatch.SetReceiveMode(ReceiveMode::OneItem, &setpoint);
    // 5000 lies above the register's limit of 3000, so the device stores 3000 and answers with it.
    // That answer overwrites the item's value.
    setpoint.SetValue(std::int64_t{5000});
    WriteItem(core.link, &setpoint, false);
    ASSERT_EQ(ValueFrames(setpoint, 1, 3000ms), 1);
    EXPECT_EQ(std::get<std::int64_t>(setpoint.Value()), 3000) << "the device's answer is its stored value";

    setpoint.SetValue(std::int64_t{1234});
    // Only this write, with the flag set, reaches the stored copy that survives power. The later
    // 2222 write is lost at the power cycle, so the bench reads 1234.
    WriteItem(core.link, &setpoint, true);
    ASSERT_EQ(ValueFrames(setpoint, 1, 3000ms), 1);
    setpoint.SetValue(std::int64_t{2222});
    WriteItem(core.link, &setpoint, false);
    ASSERT_EQ(ValueFrames(setpoint, 1, 3000ms), 1);
    OnBus([](bench::VirtualBus& bus) { bus.PowerCycle(bench::BenchTime{0}); });
    EXPECT_EQ(BenchValue(5, 9), bench::RegisterValue(std::int64_t{1234}));

    core.dispatch.SetReceiveMode(ReceiveMode::OneItem, &hours);
    hours.SetValue(std::int64_t{7});
    WriteItem(core.link, &hours, false);
    ASSERT_EQ(ValueFrames(hours, 1, 3000ms), 1);
    // The read-only register ignores the 7 and answers with its unchanged value.
    EXPECT_EQ(std::get<std::int64_t>(hours.Value()), 123456);
    core.dispatch.DetachFilter();
}

TEST_F(BenchOnCorvaneTest, ErrorReportsFollowTheDevicesErrorSet) {
    ScanAndLoad({20});  // loading its error list switches its reports on
    std::vector<std::uint16_t> masks;
    // Drains the error queue for up to 3 s and keeps only frames from device 20. The mask is read
    // little-endian from the first two data bytes, so bytes 0x0E, 0x00 give 0x000E. Returns true
    // as soon as a drained batch holds the wanted mask.
    const auto waitFor = [&](std::uint16_t wanted) {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < deadline) {
            bool seen = false;
            core.dispatch.errorQueue.TakeAll([&](const CanFrame& frame) {
                if (FrameSource(frame) != 20) return;
                masks.push_back(static_cast<std::uint16_t>(frame.Data[0] | frame.Data[1] << 8));
                seen = seen || masks.back() == wanted;
            });
            if (seen) return true;
            core.dispatch.canMsg.Wait(50ms);
        }
        return false;
    };
    EXPECT_TRUE(waitFor(0x0008)) << "the valve starts with low air";
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(20)->RaiseErrors(0x0006); });
    // Raising 0x0006 on top of the starting 0x0008 reports 0x000E.
    EXPECT_TRUE(waitFor(0x000E));
    OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(20)->ClearErrors(0x000E); });
    // Clearing every set bit reports an empty mask.
    EXPECT_TRUE(waitFor(0x0000));
}

}  // namespace
}  // namespace tessaline
