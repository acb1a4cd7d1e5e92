// What the status bar's counters count: the frames and drops of the present
// connection, not of the whole run.
#include <gtest/gtest.h>

#include <vector>

#include "FakeDriver.h"
#include "RecordingUserPort.h"
#include "app/Workbench.h"
#include "app/buslink/BusFrame.h"
#include "app/buslink/FrameId.h"
#include "app/buslink/FrameQueue.h"

namespace tessaline {
namespace {

using testing::FakeDriver;
using testing::RecordingUserPort;

TEST(ReceiveCounters, EachConnectStartsTheCountsAfresh) {
    RecordingUserPort user;
    FakeDriver driver("libcorvane.so");
    Workbench workbench(user, FAKE_DRIVER_DIR);
    workbench.SetConnectionType(2);

    // Name answers that the scan queues and nobody takes until the next tick.
    ASSERT_TRUE(workbench.Connect());
    const CanFrame answer = BusFrame(kPcNode, 5, 0, 0, reinterpret_cast<const std::uint8_t*>("PUMP"), 4);
    driver.Deliver(std::vector<CanFrame>(FrameQueue::kCapacity + 10, answer));
    ASSERT_TRUE(driver.WaitIdle());
    const ReceiveCounters first = workbench.Counters();
    EXPECT_EQ(first.received, FrameQueue::kCapacity + 10);
    EXPECT_EQ(first.Dropped(), 10u);

    workbench.Disconnect();
    ASSERT_TRUE(workbench.Connect(false));
    EXPECT_EQ(workbench.Counters().received, 0u);
    EXPECT_EQ(workbench.Counters().Dropped(), 0u);
    driver.Deliver({answer, answer, answer});
    ASSERT_TRUE(driver.WaitIdle());
    EXPECT_EQ(workbench.Counters().received, 3u);
    user.BeginShutdown();
}

// The system's own drivers count in UsbStatus the adapter packets that were no frame.
TEST(ReceiveCounters, PacketsTheDriverDroppedAreCountedOnce) {
    const struct {
        const char* file;
        int connectionType;
    } cases[] = {{"libcorvane.so", 2}, {"libhalvend.so", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RecordingUserPort user;
        FakeDriver driver(c.file);
        Workbench workbench(user, FAKE_DRIVER_DIR);
        workbench.SetConnectionType(c.connectionType);
        ASSERT_TRUE(workbench.Connect(false));
        driver.setUsbStatus(3);
        // The watch worker asks the driver's status; the GUI thread only reads counts.
        EXPECT_TRUE(user.WaitFor([&](const RecordingUserPort&) { return workbench.Counters().adapterPacketsDropped != 0; }));
        EXPECT_EQ(workbench.Counters().adapterPacketsDropped, 3u);
        EXPECT_EQ(workbench.Counters().Dropped(), 3u) << "read once, counted once";
        workbench.Disconnect();
        ASSERT_TRUE(workbench.Connect(false));
        EXPECT_EQ(workbench.Counters().Dropped(), 0u);
        user.BeginShutdown();
    }
}

}  // namespace
}  // namespace tessaline
