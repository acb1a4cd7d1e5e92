// The USB driver's own behaviour against an adapter in memory: identification,
// preparing and closing the link, a lost device, and the batch entry points.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "event_log.h"
#include "frame_literal.h"
#include "halvend_driver.h"
#include "memory_ftdi_port.h"

namespace tessaline::testing {
namespace {

using halvend::FtdiStatus;
using halvend::MemoryAdapter;
using namespace std::chrono_literals;

// The Halvend close bytes, to compare with what the adapter in memory was written.
const Bytes kHalvendClose(std::begin(halvend::kCloseSequence), std::end(halvend::kCloseSequence));

class HalvendDriverTest : public ::testing::Test {
protected:
    // EventLog is one instance shared by all tests, so each test starts from an empty log.
    void SetUp() override { EventLog::Instance().Reset(); }

    // Opens the hardware and starts CAN with both callbacks set.
    void Connect() {
        // The connect callback is set before the hardware is opened, so a disconnect is reported
        // from the start.
        driver.SetConnectCallback(&EventLog::ConnectCallback);
        ASSERT_EQ(driver.InitHardware(&EventLog::Callback), UCAN_OK);
        ASSERT_EQ(driver.InitCan(), UCAN_OK);
    }

    // Counts the connect events, checking along the way that each one is a disconnect with
    // parameter 0; a mismatch fails the test but is still counted.
    std::size_t Disconnects() const {
        std::size_t count = 0;
        for (const auto& e : EventLog::Instance().ConnectEvents()) {
            EXPECT_EQ(e.event, UCAN_EVENT_DISCONNECT);
            EXPECT_EQ(e.param, 0u);
            ++count;
        }
        return count;
    }

    // Waits until the device has been asked its status more times than now.
    bool WaitForMoreStatusQueries(std::size_t more = 2) {
        // The target is computed before the lock is taken; wait_for then checks statusQueries
        // under the lock and returns false after 5 s.
        const std::size_t target = adapter->StatusQueries() + more;
        std::unique_lock lock(adapter->lock);
        return adapter->changed.wait_for(lock, 5s, [&] { return adapter->statusQueries >= target; });
    }

    // The adapter is shared with the driver's port factory, so the test can feed it packets and
    // inspect what happened to it.
    std::shared_ptr<MemoryAdapter> adapter = std::make_shared<MemoryAdapter>();
    halvend::HalvendDriver driver{halvend::MemoryPorts(adapter)};
};

TEST_F(HalvendDriverTest, InitHardwareAcceptsOnlyTheMakersAdapter) {
    const struct {
        const char* name;
        FtdiStatus open;
        const char* manufacturer;
        bool eepromFails;
        UcanResult result;
        bool leftOpen;  // until UcanDeinitHardware
    } cases[] = {
        {"no device with the description", FtdiStatus::NotFound, "Varnholt", false, UCAN_ERR_HARDWARE, false},
        {"a device this user may not open", FtdiStatus::NoPermission, "Varnholt", false, UCAN_ERR_HARDWARE, false},
        {"the EEPROM cannot be read", FtdiStatus::Ok, "Varnholt", true, UCAN_ERR_HARDWARE, true},
        {"another manufacturer", FtdiStatus::Ok, "Varnholt GmbH", false, UCAN_ERR_HARDWARE, true},
        {"the manufacturer in another case", FtdiStatus::Ok, "varnholt", false, UCAN_ERR_HARDWARE, true},
        {"the maker's adapter", FtdiStatus::Ok, "Varnholt", false, UCAN_OK, true},
    };
    // A device that fails to open is never left open. One that opens but fails the EEPROM read or
    // the exact, case-sensitive manufacturer check stays open until DeinitHardware.
    for (const auto& c : cases) {
        auto device = std::make_shared<MemoryAdapter>();
        device->openResult = c.open;
        device->manufacturer = c.manufacturer;
        device->eepromFails = c.eepromFails;
        halvend::HalvendDriver halvend(halvend::MemoryPorts(device));
        EXPECT_EQ(halvend.InitHardware(&EventLog::Callback), c.result) << c.name;
        EXPECT_EQ(device->open, c.leftOpen) << c.name;
        if (c.result == UCAN_OK) {
            // A successful open runs exactly these device operations, in this order.
            EXPECT_EQ(device->OperationNames(),
                      (std::vector<std::string>{"open", "eeprom", "purge", "latency", "timeouts"}));
        } else {
            // A refused device counts as not initialized, so CAN cannot start on it.
            EXPECT_EQ(halvend.InitCan(), UCAN_ERR_NOT_INITIALIZED) << c.name << ": a refused device is not started";
        }
        // DeinitHardware returns OK and closes the device in every case, and no case writes any
        // bytes.
        EXPECT_EQ(halvend.DeinitHardware(), UCAN_OK) << c.name;
        EXPECT_FALSE(device->open) << c.name;
        EXPECT_TRUE(device->Written().empty()) << c.name;
    }
}

TEST_F(HalvendDriverTest, InitCanPurgesFourTimesWithPausesAndWritesNothing) {
    ASSERT_EQ(driver.InitHardware(&EventLog::Callback), UCAN_OK);
    // Operations recorded so far belong to InitHardware; only the ones after them are checked.
    const std::size_t before = adapter->Operations().size();
    ASSERT_EQ(driver.InitCan(), UCAN_OK);
    const auto all = adapter->Operations();
    const std::vector<MemoryAdapter::Operation> ops(all.begin() + static_cast<long>(before), all.end());
    ASSERT_GE(ops.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ops[i].name, "purge") << i;
    EXPECT_EQ(ops[4].name, "notify") << "notification on received characters after the purges";
    // Consecutive purges lie at least 50 ms apart by the recorded times.
    for (int i = 1; i < 4; ++i) EXPECT_GE(ops[i].when - ops[i - 1].when, 50ms) << "pause before purge " << i;
    EXPECT_TRUE(adapter->Written().empty());
}

TEST_F(HalvendDriverTest, DeinitCanSendsOnlyEscOneAndNothingOnAFailedDevice) {
    Connect();
    // A healthy device gets the close bytes and no disconnect is reported.
    ASSERT_EQ(driver.DeinitCan(), UCAN_OK);
    EXPECT_EQ(adapter->Written(), kHalvendClose);
    EXPECT_EQ(Disconnects(), 0u);

    ASSERT_EQ(driver.InitCan(), UCAN_OK);
    // Status queries now fail. The next DeinitCan writes nothing and reports exactly one
    // disconnect.
    adapter->FailStatus(true);
    ASSERT_EQ(driver.DeinitCan(), UCAN_OK);
    EXPECT_EQ(adapter->Written(), kHalvendClose) << "nothing more";
    EXPECT_EQ(Disconnects(), 1u);
}

TEST_F(HalvendDriverTest, FramesArriveQueuedAndAnnouncedAndLeaveAsPackets) {
    Connect();
    adapter->Receive(NumberedPacket(7));
    adapter->Receive(NumberedPacket(8));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(2));
    CanFrame frame{};
    ASSERT_EQ(driver.ReadCanMsg(&frame), UCAN_OK);
    EXPECT_EQ(NumberOf(frame), 7u);
    ASSERT_EQ(driver.ReadCanMsg(&frame), UCAN_OK);
    EXPECT_EQ(NumberOf(frame), 8u);
    EXPECT_EQ(driver.ReadCanMsg(&frame), UCAN_WARN_NO_DATA);

    const CanFrame sent = MakeFrame(0x18AABF02, 0x80, 2, {0xC0, 0x11});
    EXPECT_EQ(driver.WriteCanMsg(&sent), UCAN_OK);
    // The same frame produces the same bytes as in the pseudo-terminal test, so both drivers
    // encode alike.
    EXPECT_EQ(adapter->Written(), (Bytes{0xC0, 0x02, 0x5C, 0xC5, 0x04, 0xDB, 0xDC, 0x11, 0xC0}));
}

TEST_F(HalvendDriverTest, ALostDeviceIsReportedOncePerOpeningAndNeitherReadNorWritten) {
    // The event log is not reset between openings, so expected counts grow with the opening
    // number.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        Connect();
        adapter->Receive(NumberedPacket(1));
        ASSERT_TRUE(EventLog::Instance().WaitForCount(static_cast<std::size_t>(opening)));
        // The device operations so far; after the failure nothing may be added to them, not even a
        // read of the packet that arrives next.
        const auto readsBefore = adapter->OperationNames();
        adapter->FailStatus(true);
        adapter->Receive(NumberedPacket(2));

        // Several writers find the device gone at the same moment.
        std::vector<std::thread> writers;
        // The shared future releases all four writers at once, so they meet the failed device
        // together.
        std::promise<void> go;
        std::shared_future<void> start = go.get_future().share();
        std::atomic<int> results{0};
        for (int w = 0; w < 4; ++w) {
            writers.emplace_back([&] {
                start.wait();
                const CanFrame frame = MakeFrame(0x18AABF02, 0x80, 1, {1});
                results += driver.WriteCanMsg(&frame);
            });
        }
        go.set_value();
        for (auto& t : writers) t.join();
        EXPECT_EQ(results.load(), 0) << "every write returns 0";
        // Two more status queries show that the receive thread has polled since the failure.
        ASSERT_TRUE(WaitForMoreStatusQueries()) << "the receive thread keeps asking";

        EXPECT_EQ(Disconnects(), static_cast<std::size_t>(opening)) << "event 7 once for this opening";
        EXPECT_TRUE(adapter->Written().empty()) << "nothing written to a failed device";
        EXPECT_EQ(adapter->OperationNames(), readsBefore) << "nothing read from it either";
        // The packet that arrived after the failure raised no receive event.
        EXPECT_EQ(EventLog::Instance().Count(), static_cast<std::size_t>(opening));

        // Run on its own thread with a 5 s limit, so a receive thread that failed to stop fails
        // the test instead of hanging it.
        auto stopped = std::async(std::launch::async, [&] { return driver.DeinitCan(); });
        ASSERT_EQ(stopped.wait_for(5s), std::future_status::ready) << "the receive thread still ends on a stop";
        EXPECT_EQ(stopped.get(), UCAN_OK);
        EXPECT_EQ(Disconnects(), static_cast<std::size_t>(opening)) << "later failures report nothing";
        EXPECT_EQ(driver.DeinitHardware(), UCAN_OK);
        // The fake device is restored and emptied under its lock for the next opening.
        adapter->FailStatus(false);
        std::lock_guard lock(adapter->lock);
        adapter->written.clear();
        adapter->pending.clear();
    }
}

TEST_F(HalvendDriverTest, BatchReadAndWrite) {
    Connect();
    for (std::uint32_t n = 1; n <= 3; ++n) adapter->Receive(NumberedPacket(n));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(3));

    CanFrame frames[5]{};
    std::uint32_t count = 5;
    // count goes in as the room in frames and comes back as the number read: 3 of 5.
    EXPECT_EQ(driver.ReadCanMsgEx(frames, &count), UCAN_OK);
    ASSERT_EQ(count, 3u) << "as many as were queued";
    for (std::uint32_t n = 0; n < 3; ++n) EXPECT_EQ(NumberOf(frames[n]), n + 1);
    count = 5;
    // An empty queue gives a warning and sets count to 0.
    EXPECT_EQ(driver.ReadCanMsgEx(frames, &count), UCAN_WARN_NO_DATA);
    EXPECT_EQ(count, 0u);

    adapter->Receive(NumberedPacket(4));
    adapter->Receive(NumberedPacket(5));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(5));
    // With no count, exactly one frame is read, leaving frame 5 for ReadCanMsg.
    EXPECT_EQ(driver.ReadCanMsgEx(frames, nullptr), UCAN_OK) << "no count: one frame";
    EXPECT_EQ(NumberOf(frames[0]), 4u);
    EXPECT_EQ(driver.ReadCanMsg(&frames[0]), UCAN_OK);
    EXPECT_EQ(NumberOf(frames[0]), 5u);

    const CanFrame out[2] = {MakeFrame(0x18AABF02, 0xC0, 0), MakeFrame(0x1B6C3F5B, 0x80, 1, {0xDB})};
    count = 0;
    // A count of 0 writes nothing and still returns OK.
    EXPECT_EQ(driver.WriteCanMsgEx(out, &count), UCAN_OK);
    EXPECT_TRUE(adapter->Written().empty()) << "count 0 sends nothing";
    count = 2;
    EXPECT_EQ(driver.WriteCanMsgEx(out, &count), UCAN_OK);
    EXPECT_EQ(count, 2u);
    // With no count, only out[0] is written.
    EXPECT_EQ(driver.WriteCanMsgEx(out, nullptr), UCAN_OK) << "no count: the first frame";
    // Expected output: out[0] and out[1] from the counted write, then out[0] again from the write
    // without a count.
    Bytes expected = Encoded(out[0]);
    const Bytes second = Encoded(out[1]);
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), expected.begin(), expected.begin() + static_cast<long>(Encoded(out[0]).size()));
    EXPECT_EQ(adapter->Written(), expected);
}

}  // namespace
}  // namespace tessaline::testing
