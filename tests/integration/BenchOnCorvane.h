// The pieces of the workbench core connected through the real libcorvane.so to the
// virtual bench; a derived fixture may pick another driver that the bench session serves.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchSession.h"
#include "CaptureRig.h"
#include "RecordingUserPort.h"
#include "VirtualBus.h"
#include "app/buslink/DriverLibrary.h"

namespace tessaline::testing {

class BenchOnCorvane : public ::testing::Test {
protected:
    virtual int ConnectionType() const { return 2; }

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

    const bench::BenchDescription& Description() const { return session_.Description(); }

private:
    BenchSession session_;  // outlives the connection below

protected:
    RecordingUserPort user;
    CaptureRig core{user, ProgramDirectory()};
};

}  // namespace tessaline::testing
