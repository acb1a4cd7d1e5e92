// The workbench core through the real libhalvend.so, connection type 1, on the
// virtual bench's pseudo-terminal: it connects, scans, loads every menu and error
// list, reads every register and disconnects as it does through the serial driver.
#include <gtest/gtest.h>

#include "BenchOnCorvane.h"

namespace tessaline {
namespace {

using testing::BenchOnCorvane;

class BenchOnHalvend : public BenchOnCorvane {
protected:
    int ConnectionType() const override { return 1; }
};

TEST_F(BenchOnHalvend, ScansLoadsAndReadsTheBench) { ScanLoadAndReadTheWholeBench(); }

TEST_F(BenchOnHalvend, DisconnectsAndConnectsAgain) { ReconnectAndScanAgain(); }

}  // namespace
}  // namespace tessaline
