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

TEST_F(BenchOnHalvend, ScansLoadsAndReadsTheBench) { ScanLoadAndReadTheWholeBench(); }

TEST_F(BenchOnHalvend, DisconnectsAndConnectsAgain) {
    core.link.DisconnectBus();
    EXPECT_FALSE(core.link.BusConnected());
    ASSERT_TRUE(core.link.ConnectBus()) << ::testing::PrintToString(user.Errors());
    MenuCapture capture(core.Shared());
    EXPECT_EQ(Scan(capture).size(), 4u) << "the bench answers through the new connection";
}

}  // namespace
}  // namespace tessaline
