// The pieces of the workbench core connected through the real libcorvane.so to the
// virtual bench; a derived fixture may pick another driver that the bench session serves.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchSession.h"
#include "CaptureRig.h"
#include "RecordingUserPort.h"
#include "VirtualBus.h"
#include "app/buslink/DriverLibrary.h"
#include "app/menus/MenuCapture.h"

namespace tessaline::testing {

class BenchOnCorvane : public ::testing::Test {
protected:
    virtual int ConnectionType() const { return 2; }

    explicit BenchOnCorvane(bench::LinkProtocol protocol = bench::LinkProtocol::Packets) : session_(0, protocol) {}

    void SetUp() override {
        const auto error = session_.Start(std::string(BENCH_DIR) + "/default.json");
        ASSERT_FALSE(error) << *error;
        core.link.SetConnectionType(ConnectionType());
        ASSERT_TRUE(core.link.ConnectBus()) << ::testing::PrintToString(user.Errors());
    }

    template <typename F>
    auto OnBus(F&& f) {
        return session_.OnBus(std::forward<F>(f));
    }

    // Runs the window's 100 ms timer until the capture is idle: each tick waits at
    // most one period for frames to be queued (any queued frame wakes it early).
    void RunTimer(MenuCapture& capture, int maxTicks = 2000) {
        using namespace std::chrono_literals;
        for (int tick = 0; tick < maxTicks; ++tick) {
            switch (capture.CurrentPhase()) {
                case MenuCapture::Phase::Scanning:
                    core.dispatch.canAllMsg.Wait(100ms);
                    break;
                case MenuCapture::Phase::Reading:
                    core.dispatch.canMsg.Wait(100ms);
                    break;
                case MenuCapture::Phase::Loading:
                    capture.WaitForDownload(20s);
                    break;
                case MenuCapture::Phase::Hidden:
                case MenuCapture::Phase::Choosing:
                    return;
            }
            capture.Tick();
        }
    }

    // Scans the bus; returns the IDs found.
    std::vector<std::uint8_t> Scan(MenuCapture& capture) {
        std::vector<std::uint8_t> ids;
        capture.StartScan();
        RunTimer(capture);
        for (const DeviceEntry& d : core.devices) ids.push_back(d.id);
        return ids;
    }

    // What the workbench does on connecting, through whichever driver: scans the
    // four instruments, loads every menu and error list whole and reads every
    // register, the pump's setpoint as the bench holds it.
    void ScanLoadAndReadTheWholeBench() {
        MenuCapture capture(core.Shared());
        EXPECT_EQ(Scan(capture), (std::vector<std::uint8_t>{5, 12, 20, 33}));
        EXPECT_EQ(capture.DeviceLines(), (std::vector<std::string>{"ID=5   PUMP    ", "ID=12   HEATER  ",
                                                                   "ID=20   VALVE   ", "ID=33   LOADTEST"}));
        capture.Load({5, 12, 20, 33});
        RunTimer(capture);
        ASSERT_THAT(user.Errors(), ::testing::IsEmpty());

        std::size_t menuEntries = 0;
        for (const auto& device : Description().devices) menuEntries += device.menu.size();
        EXPECT_EQ(core.items.size(), menuEntries) << "every menu came through whole";
        EXPECT_FALSE(core.errors.empty()) << "and the error lists";

        ASSERT_TRUE(capture.StartReadAll());
        RunTimer(capture);
        EXPECT_THAT(user.Errors(), ::testing::IsEmpty());
        const auto setpoint = std::find_if(core.items.begin(), core.items.end(),
                                           [](const auto& item) { return item->deviceId == 5 && item->regId == 9; });
        ASSERT_NE(setpoint, core.items.end());
        const auto expected =
            OnBus([](bench::VirtualBus& bus) { return *bus.DeviceAt(5)->Value(9, bench::BenchTime{0}); });
        EXPECT_EQ(std::get<std::int64_t>((*setpoint)->Value()), std::get<std::int64_t>(expected));
    }

    // Disconnects and connects again through the same driver; the bench answers.
    void ReconnectAndScanAgain() {
        core.link.DisconnectBus();
        EXPECT_FALSE(core.link.BusConnected());
        ASSERT_TRUE(core.link.ConnectBus()) << ::testing::PrintToString(user.Errors());
        MenuCapture capture(core.Shared());
        EXPECT_EQ(Scan(capture).size(), 4u) << "the bench answers through the new connection";
    }

    const bench::BenchDescription& Description() const { return session_.Description(); }

private:
    BenchSession session_;  // outlives the connection below

protected:
    RecordingUserPort user;
    CaptureRig core{user, ProgramDirectory()};
};

}  // namespace tessaline::testing
