// Every fault switch of a device, with the outcome the workbench meets.
#include <gtest/gtest.h>

#include "BenchTestSupport.h"
#include "app/buslink/BlockCrc.h"

namespace tessaline::bench {
namespace {

using namespace testing;

// Frames from the device to the workbench on reg within the next ms milliseconds.
std::size_t FramesWithin(VirtualBus& bus, const std::vector<CanFrame>& first, std::uint8_t reg, long long from,
                         long long ms) {
    // The count starts with the matching frames already in first. It then advances the bus in 10
    // ms steps from `from` through `from + ms` inclusive, so from 0 and ms 3000 makes 301 Advance
    // calls. Only frames from kPump to kPcNode on reg are counted.
    std::size_t count = Between(first, kPump, kPcNode, reg).size();
    for (long long t = from; t <= from + ms; t += 10) count += Between(bus.Advance(Ms(t)), kPump, kPcNode, reg).size();
    return count;
}

// Each case turns on one switch and sends the 0xC0 request on its silent register. It expects no
// frame on that register for 3 s, then checks that another register still answers with exactly one
// frame at 3000 ms.
TEST(DeviceFaults, MissingListsLeaveTheirRequestUnansweredAndNothingElse) {
    const struct {
        const char* what;
        // A pointer to a bool member of DeviceFaults lets one loop body set whichever switch the
        // case names.
        bool DeviceFaults::*fault;
        std::uint8_t silentRegister;
        std::uint8_t answeringRegister;
    } cases[] = {
        {"no menu list", &DeviceFaults::noMenuList, 1, 4},
        {"no error list", &DeviceFaults::noErrorList, 4, 1},
        {"no values", &DeviceFaults::noValues, 8, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds a fresh bus, so a switch set in one case cannot carry into the next.
        VirtualBus bus(SmallBench(), Ms(0));
        bus.DeviceAt(kPump)->Faults().*c.fault = true;
        EXPECT_EQ(FramesWithin(bus, bus.Deliver(FromWorkbench(kPump, c.silentRegister, 0xC0), Ms(0)), c.silentRegister,
                               0, 3000),
                  0u);
        EXPECT_EQ(bus.Deliver(FromWorkbench(kPump, c.answeringRegister, 0xC0), Ms(3000)).size(), 1u);
    }
}

// The menu is downloaded chunk by chunk: 0xC0 starts it and each 0x80 asks for the next chunk. The
// result must be as long as the good block and fail BlockIsValid, while matching it from byte 2
// on. That leaves the first two bytes as the only possible difference.
TEST(DeviceFaults, AWrongMenuCheckWordSpoilsOnlyTheCheckWord) {
    VirtualBus bus(SmallBench(), Ms(0));
    bus.DeviceAt(kPump)->Faults().badMenuCrc = true;
    Block block;
    auto frames = bus.Deliver(FromWorkbench(kPump, 1, 0xC0), Ms(0));
    // The loop also stops on an empty answer, not only on the zero-length end frame, so a device
    // that stops answering cannot keep it running.
    while (!frames.empty() && frames[0].Dlc > 0) {
        block.insert(block.end(), frames[0].Data, frames[0].Data + frames[0].Dlc);
        frames = bus.Deliver(FromWorkbench(kPump, 1, 0x80), Ms(0));
    }
    const Block good = BuildMenuBlock(SmallBench().devices[0].menu);
    ASSERT_EQ(block.size(), good.size());
    EXPECT_FALSE(BlockIsValid(block));
    // The three-iterator std::equal reads good as far as block reaches; the size assertion above
    // keeps that within good.
    EXPECT_TRUE(std::equal(block.begin() + 2, block.end(), good.begin() + 2));
}

// A device that takes no writes still answers one, with the value it kept.
TEST(DeviceFaults, IgnoredWritesAreAnsweredWithTheValueKept) {
    VirtualBus bus(SmallBench(), Ms(0));
    VirtualDevice& pump = *bus.DeviceAt(kPump);
    pump.Faults().ignoreWrites = true;
    // The bytes 0xC8, 0x00 are 200, low byte first, as the value check after the switch is turned
    // off shows. Despite the write, the answer carries the kept 100.
    const auto answer = Between(bus.Deliver(FromWorkbench(kPump, 8, 0x18, {0xC8, 0x00}), Ms(0)), kPump, kPcNode, 8);
    ASSERT_EQ(answer.size(), 1u);
    EXPECT_EQ(DataOf(answer[0]), (std::vector<std::uint8_t>{100, 0}));
    EXPECT_EQ(pump.Value(8, Ms(0)), RegisterValue(std::int64_t{100}));
    pump.Faults().ignoreWrites = false;
    bus.Deliver(FromWorkbench(kPump, 8, 0x18, {0xC8, 0x00}), Ms(10));
    EXPECT_EQ(pump.Value(8, Ms(10)), RegisterValue(std::int64_t{200}));
}

// The interval counts from each request. A request at 0 gives its chunk at 1500, not at 1490. A
// request at 1600 gives the end frame at 3100, not at 3090.
TEST(DeviceFaults, AChunkIntervalDelaysEveryFrameOfADownload) {
    VirtualBus bus(SmallBench(), Ms(0));
    bus.DeviceAt(kPump)->Faults().chunkInterval = Ms(1500);
    EXPECT_TRUE(bus.Deliver(FromWorkbench(kPump, 7, 0xC0), Ms(0)).empty());
    EXPECT_TRUE(bus.Advance(Ms(1490)).empty());
    EXPECT_EQ(bus.NextDue(), Ms(1500));
    ASSERT_EQ(bus.Advance(Ms(1500)).size(), 1u);
    EXPECT_TRUE(bus.Deliver(FromWorkbench(kPump, 7, 0x80), Ms(1600)).empty());
    EXPECT_TRUE(bus.Advance(Ms(3090)).empty());
    const auto end = bus.Advance(Ms(3100));
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].Dlc, 0) << "the 7-byte data file fits one chunk; then the end frame";
}

// Four single reads of register 8 at 0, 100, 200 and 300 ms, and listening started
// at 400 ms: the value frames each read fault lets through, by the time they come.
TEST(DeviceFaults, ReadFaultsChangeOnlyTheAnswersToSingleReads) {
    // The reads use 0x80 and the 400 ms request uses 0xC0. The 400 answer comes at once in every
    // case, so with a 150 ms delay it falls between 350 and 450. With answerTwice it is the one
    // time that is not doubled.
    const struct {
        const char* what;
        void (*set)(DeviceFaults&);
        std::vector<long long> answeredAt;  // ms
    } cases[] = {
        {"none", [](DeviceFaults&) {}, {0, 100, 200, 300, 400}},
        {"every other read", [](DeviceFaults& f) { f.everyOtherRead = true; }, {100, 300, 400}},
        {"each answered twice", [](DeviceFaults& f) { f.answerTwice = true; }, {0, 0, 100, 100, 200, 200, 300, 300, 400}},
        {"answered 150 ms late", [](DeviceFaults& f) { f.answerDelay = Ms(150); }, {150, 250, 350, 400, 450}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualBus bus(SmallBench(), Ms(0));
        c.set(bus.DeviceAt(kPump)->Faults());
        std::vector<long long> answeredAt;
        // Advance comes before the request at each step, so frames falling due at t are counted at
        // t. The loop runs to 450 so that the 300 ms read, delayed by 150 ms, is still seen.
        for (long long t = 0; t <= 450; t += 10) {
            std::vector<CanFrame> frames = bus.Advance(Ms(t));
            const bool read = t <= 300 && t % 100 == 0;
            if (read || t == 400) {
                const auto answers = bus.Deliver(FromWorkbench(kPump, 8, read ? 0x80 : 0xC0), Ms(t));
                frames.insert(frames.end(), answers.begin(), answers.end());
            }
            // One entry is pushed per frame, so a doubled answer shows as a repeated time.
            for (std::size_t i = 0; i < Between(frames, kPump, kPcNode, 8).size(); ++i) answeredAt.push_back(t);
        }
        EXPECT_EQ(answeredAt, c.answeredAt);
    }
}

// Seven different requests, including a write and a 0x68 request, all get no answer. Raised errors
// bring no frame within 3 s, and the value stays 100.
TEST(DeviceFaults, ASilentDeviceAnswersNothingUntilSwitchedBack) {
    VirtualBus bus(SmallBench(), Ms(0));
    VirtualDevice& pump = *bus.DeviceAt(kPump);
    pump.Faults().silent = true;
    const CanFrame requests[] = {
        FromWorkbench(kPump, 0, 0x80), FromWorkbench(kPump, 8, 0x80),      FromWorkbench(kPump, 8, 0xC0),
        FromWorkbench(kPump, 1, 0xC0), FromWorkbench(kPump, 2, 0xC0),      FromWorkbench(kPump, 8, 0x18, {1, 1}),
        FromWorkbench(kPump, 7, 0x68, {0, 0}),
    };
    for (const CanFrame& request : requests) EXPECT_TRUE(bus.Deliver(request, Ms(0)).empty());
    pump.RaiseErrors(1);
    EXPECT_TRUE(bus.Advance(Ms(3000)).empty());
    EXPECT_EQ(pump.Value(8, Ms(3000)), RegisterValue(std::int64_t{100})) << "nor does it take writes";

    // Clearing the switch alone makes the device answer the 0x80 request on register 0 again.
    pump.Faults().silent = false;
    EXPECT_EQ(bus.Deliver(FromWorkbench(kPump, 0, 0x80), Ms(3000)).size(), 1u);
}

}  // namespace
}  // namespace tessaline::bench
