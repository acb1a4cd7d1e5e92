// Block transfers, menu and error list parsing against the virtual bench through
// libcorvane.so and a pseudo-terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

#include "BenchOnCorvane.h"
#include "VirtualBus.h"
#include "app/buslink/BlockCrc.h"
#include "app/buslink/uCANprocess.h"
#include "app/buslink/uCANwrProcess.h"
#include "app/menus/MenuParser.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::BenchOnCorvane;

// Each helper builds a worker on the core's shared link, dispatch and buffer and blocks in WaitFor
// until the transfer ends. A download leaves its bytes in core.buffer, and an upload sends
// whatever core.buffer holds.
class TransfersOnBench : public BenchOnCorvane {
protected:
    TransferResult Download(std::uint8_t node, DownloadKind kind) {
        CANprocess worker({core.link, core.dispatch, core.buffer, SystemClock()}, node, kind);
        return worker.WaitFor();
    }
    TransferResult Upload(std::uint8_t node) {
        CANwrProcess worker({core.link, core.dispatch, core.buffer, SystemClock()}, node);
        return worker.WaitFor();
    }
    bench::DeviceFaults& Faults(bench::VirtualBus& bus, std::uint8_t node) { return bus.DeviceAt(node)->Faults(); }
};

// core.items and core.errors accumulate over every parse, so after the loop their sizes must equal
// the sums of the description's menu and error entries.
TEST_F(TransfersOnBench, EveryMenuAndErrorListOfTheDefaultBenchDownloadsAndParses) {
    std::size_t menuEntries = 0;
    std::size_t errorEntries = 0;
    for (const auto& device : Description().devices) {
        SCOPED_TRACE(device.name);
        ASSERT_EQ(Download(device.address, DownloadKind::MenuList), TransferResult::Done);
        EXPECT_TRUE(BlockIsValid(core.buffer));
        EXPECT_EQ(ParseMenuFile(core.buffer, device.address, core.devices, core.items),
                  MenuParseResult::Parsed);
        ASSERT_EQ(Download(device.address, DownloadKind::ErrorList), TransferResult::Done);
        EXPECT_EQ(ParseErrorList(core.buffer, device.address, core.errors), MenuParseResult::Parsed);
        menuEntries += device.menu.size();
        errorEntries += device.errors.size();
    }
    EXPECT_EQ(core.items.size(), menuEntries);
    EXPECT_EQ(core.errors.size(), errorEntries);
    // A lower bound on the whole default bench, so a bench file that loads almost nothing cannot
    // pass on matching totals alone.
    EXPECT_GE(core.items.size(), 150u);
}

TEST_F(TransfersOnBench, UploadedDataFileReadsBackByteForByte) {
    const std::uint8_t node = Description().devices.front().address;
    // iota on uint8_t wraps around: 0xB0 through 0xFF gives 80 values, then 0x00 through 0xDC
    // gives 221 more, for 301 in all.
    std::vector<std::uint8_t> payload(301);
    std::iota(payload.begin(), payload.end(), std::uint8_t{0xB0});  // C0 and DB among them
    // The comparison below uses the sealed block, so the sealing must also come back unchanged and
    // not only the payload.
    const TransferBuffer block = SealBlock(payload);
    core.buffer = block;
    ASSERT_EQ(Upload(node), TransferResult::Done);
    // The buffer is emptied so that bytes left over from the upload cannot make the comparison
    // pass.
    core.buffer.clear();
    ASSERT_EQ(Download(node, DownloadKind::DataFile), TransferResult::Done);
    EXPECT_EQ(core.buffer, block);
}

TEST_F(TransfersOnBench, UploadsAreRefusedForABadCheckWordOrByTheDevice) {
    const std::uint8_t node = Description().devices.front().address;
    TransferBuffer block = SealBlock(std::vector<std::uint8_t>(20, 0x55));
    // Flipping one bit in an otherwise sealed block must be enough for the upload to be refused.
    block[1] ^= 0x01;
    core.buffer = block;
    EXPECT_EQ(Upload(node), TransferResult::Refused);

    // Second case: the block is valid, and the refusal comes from the device's refuseUpload fault.
    OnBus([&](bench::VirtualBus& bus) { Faults(bus, node).refuseUpload = true; });
    core.buffer = SealBlock(std::vector<std::uint8_t>(20, 0x55));
    EXPECT_EQ(Upload(node), TransferResult::Refused);
}

TEST_F(TransfersOnBench, SilentDeviceEndsDownloadsAtTheIdleTimeOut) {
    const std::uint8_t node = Description().devices.front().address;
    OnBus([&](bench::VirtualBus& bus) { Faults(bus, node).silent = true; });
    // The idle time-out differs by kind, 1000 ms for error lists and 2000 ms for menu lists. Each
    // download must end no earlier than its time-out and less than a second after it.
    for (const auto& [kind, idle] : {std::pair{DownloadKind::ErrorList, 1000ms}, std::pair{DownloadKind::MenuList, 2000ms}}) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Download(node, kind), TransferResult::TimedOut);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, idle);
        EXPECT_LT(elapsed, idle + 1000ms);
    }
}

TEST_F(TransfersOnBench, TrickleOfChunksEndsAMenuDownloadAtTheTotalTimeOut) {
    const std::uint8_t node = Description().devices.front().address;
    // A chunk every 1500 ms comes sooner than the menu list's 2000 ms idle time-out, so only the
    // total time-out can end the download. It is expected between 15 s and 16.5 s.
    OnBus([&](bench::VirtualBus& bus) { Faults(bus, node).chunkInterval = bench::BenchTime(1500); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Download(node, DownloadKind::MenuList), TransferResult::TimedOut);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 15s);
    EXPECT_LT(elapsed, 16500ms);
    EXPECT_FALSE(core.buffer.empty()) << "what arrived before the time-out stays";
}

TEST_F(TransfersOnBench, MenuFaultsGiveTheWorkbenchOutcomes) {
    const auto& devices = Description().devices;
    const std::uint8_t crcNode = devices[0].address;
    const std::uint8_t noMenuNode = devices[1].address;
    // The first device sends a menu list that fails its CRC, and the second device has neither
    // list.
    OnBus([&](bench::VirtualBus& bus) {
        Faults(bus, crcNode).badMenuCrc = true;
        Faults(bus, noMenuNode).noMenuList = true;
        Faults(bus, noMenuNode).noErrorList = true;
    });
    MenuCapture capture(core.Shared());
    // The scan must still find every device, because these faults only touch the lists.
    const auto ids = Scan(capture);
    ASSERT_EQ(ids.size(), devices.size());
    capture.Load({crcNode, noMenuNode});
    // RunTimer drives the capture until the load is done, and the outcomes are then read from the
    // recording user port.
    RunTimer(capture);
    EXPECT_THAT(user.Errors(), ::testing::ElementsAre("CRC error"));
    EXPECT_THAT(user.Events(), ::testing::ElementsAre(testing::EventRow{2, noMenuNode, "No menu list"},
                                                      testing::EventRow{2, noMenuNode, "No error list"}));
    // Neither device adds a record: one menu is rejected for its CRC and the other never arrives.
    EXPECT_TRUE(core.items.empty());
    EXPECT_EQ(core.errors.size(), devices[0].errors.size()) << "the CRC device's error list still loads";
}

}  // namespace
}  // namespace tessaline
