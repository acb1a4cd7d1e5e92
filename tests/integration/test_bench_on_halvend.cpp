// The workbench core through the real libhalvend.so, connection type 1, on the
// virtual bench's pseudo-terminal: it connects, scans, loads every menu and error
// list, reads every register and disconnects as it does through the serial driver.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "BenchOnCorvane.h"
#include "app/menus/MenuCapture.h"

namespace tessaline {
namespace {

using testing::BenchOnCorvane;

class BenchOnHalvend : public BenchOnCorvane {
protected:
    int ConnectionType() const override { return 1; }
};

TEST_F(BenchOnHalvend, ScansLoadsAndReadsTheBench) {
    MenuCapture capture(core.Shared());
    EXPECT_EQ(Scan(capture), (std::vector<std::uint8_t>{5, 12, 20, 33}));
    EXPECT_EQ(capture.DeviceLines(), (std::vector<std::string>{"ID=5   PUMP    ", "ID=12   HEATER  ", "ID=20   VALVE   ",
                                                               "ID=33   LOADTEST"}));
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
    // The pump's setpoint, a register that holds still, as the bench holds it.
    const auto setpoint = std::find_if(core.items.begin(), core.items.end(),
                                       [](const auto& item) { return item->deviceId == 5 && item->regId == 9; });
    ASSERT_NE(setpoint, core.items.end());
    const auto expected =
        OnBus([](bench::VirtualBus& bus) { return *bus.DeviceAt(5)->Value(9, bench::BenchTime{0}); });
    EXPECT_EQ(std::get<std::int64_t>((*setpoint)->Value()), std::get<std::int64_t>(expected));
}

TEST_F(BenchOnHalvend, DisconnectsAndConnectsAgain) {
    core.link.DisconnectBus();
    EXPECT_FALSE(core.link.BusConnected());
    ASSERT_TRUE(core.link.ConnectBus()) << ::testing::PrintToString(user.Errors());
    MenuCapture capture(core.Shared());
    EXPECT_EQ(Scan(capture).size(), 4u) << "the bench answers through the new connection";
}

}  // namespace
}  // namespace tessaline
