// The adapter over a real pseudo-terminal: this test plays the workbench with the
// driver's codec and raw terminal I/O.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <unistd.h>

#include "BenchRuntime.h"
#include "BenchTestSupport.h"
#include "PtyWorkbench.h"

namespace tessaline::bench {
namespace {

using namespace testing;
using namespace std::chrono_literals;

// Collects what the runtime prints, and lets the test wait for a text.
class Printed {
public:
    // The text is appended under the lock, and waiters are woken after the lock is released.
    void Add(const std::string& text) {
        {
            std::lock_guard lock(lock_);
            text_ += text;
        }
        changed_.notify_all();
    }
    // The predicate searches all text gathered so far, so a wanted line split over several Add
    // calls still matches. Returns false when the timeout passes first.
    bool WaitFor(const std::string& wanted, std::chrono::milliseconds timeout = 3000ms) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, timeout, [&] { return text_.find(wanted) != std::string::npos; });
    }
    std::string Text() {
        std::lock_guard lock(lock_);
        return text_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::string text_;
};

class BenchRuntimeTest : public ::testing::Test {
protected:
    void Start(RuntimeOptions options) {
        // Replaces any print option, so everything the runtime prints lands in printed.
        options.print = [this](const std::string& text) { printed.Add(text); };
        runtime = std::make_unique<BenchRuntime>(SmallBench(), options);
        // Open must succeed before Start. On failure the optional holds the message, which is only
        // streamed when the assertion fails.
        const auto error = runtime->Open();
        ASSERT_FALSE(error) << *error;
        runtime->Start();
    }
    void TearDown() override {
        // Stopping here ends the runtime even when a test bails out midway.
        if (runtime) runtime->Stop();
    }

    Printed printed;
    std::unique_ptr<BenchRuntime> runtime;
};

bool IsNameOf(const CanFrame& frame, std::uint8_t device) {
    // A frame from the device to the PC node on register 0 is the device's name answer.
    return FrameSource(frame) == device && FrameDest(frame) == kPcNode && FrameReg(frame) == 0;
}

TEST_F(BenchRuntimeTest, AnswersTheWorkbenchsFramesWithTheDestinationByte) {
    Start({});
    PtyWorkbench workbench(runtime->SlavePath());
    workbench.WriteBytes({ucan::kEnd});  // the driver's opening END
    workbench.Send(FromWorkbench(kPump, 0, 0x80));
    const auto name = workbench.Receive();
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(IsNameOf(*name, kPump));
    EXPECT_TRUE(runtime->LinkOpen());
    EXPECT_EQ(std::string(name->Data, name->Data + name->Dlc), "PUMP");

    // A frame to another node keeps its destination on the way to the workbench.
    runtime->WithBus([](VirtualBus& bus, BenchTime now) { bus.Master().Enable(true, now); });
    // Once the second master is on, the bus sends frames addressed to it. The first frame from
    // another source must still carry the master as destination.
    const auto toMaster = workbench.ReceiveUntil([](const CanFrame& f) { return FrameSource(f) != kMaster; });
    ASSERT_TRUE(toMaster.has_value());
    EXPECT_EQ(FrameDest(*toMaster), kMaster);
}

TEST_F(BenchRuntimeTest, TakesPacketsInPiecesAndStuffedBytes) {
    Start({});
    PtyWorkbench workbench(runtime->SlavePath());
    // A write of 0xC0DB to register 8 (limited to 1000): every data byte is stuffed.
    std::uint8_t wire[ucan::kMaxEncodedFrame];
    // The request is encoded in full and then written one byte per write, so the runtime must
    // reassemble the packet and unstuff it across reads. 0xC0DB is above the limit, and the
    // answer, 0xE8 0x03 read little-endian, is 1000.
    const std::size_t size = ucan::EncodeFrame(FromWorkbench(kPump, 8, 0x18, {0xC0, 0xDB}), wire);
    for (std::size_t i = 0; i < size; ++i) workbench.WriteBytes({wire[i]});
    const auto answer = workbench.Receive();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(DataOf(*answer), (std::vector<std::uint8_t>{0xE8, 0x03}));
}

TEST_F(BenchRuntimeTest, APacedLineCarriesTheDriversBytesAtItsRateAndCountsThem) {
    RuntimeOptions options;
    // Ten bits per byte at 1200 baud.
    options.baud = 1200;  // 120 bytes a second
    Start(options);
    PtyWorkbench workbench(runtime->SlavePath());
    std::uint8_t wire[ucan::kMaxEncodedFrame];
    const std::size_t size = ucan::EncodeFrame(FromWorkbench(kPump, 0, 0x80), wire);
    const BenchTime written = runtime->Now();
    workbench.WriteBytes(std::vector<std::uint8_t>(wire, wire + size));
    const auto name = workbench.Receive();
    ASSERT_TRUE(name.has_value());
    // The probe reached the bus only once its last byte had crossed the line.
    const auto probeOnBus = runtime->WithBus([](VirtualBus& bus, BenchTime) {
        for (const BusRecord& record : bus.Log()) {
            if (record.origin == FrameOrigin::Workbench) return record.time;
        }
        return BenchTime{-1};
    });
    // The lower bound is bytes × 10 bits × 1000 ms / 1200 baud, floored. For example, 12 bytes
    // give 100 ms.
    EXPECT_GE(probeOnBus - written, BenchTime{static_cast<long>(size * 10 * 1000 / 1200)});
    const auto bytes = runtime->BytesOnLine();
    EXPECT_EQ(bytes.fromDriver, size);
    // The count toward the driver also includes any other frames sent back, hence a lower bound
    // rather than equality.
    EXPECT_GE(bytes.toDriver, 4u + name->Dlc);
}

TEST_F(BenchRuntimeTest, LivesThroughTheWorkbenchClosingAndReopeningThePort) {
    Start({});
    // All three sessions share one runtime, which must accept a fresh open of the same slave path
    // after each close.
    for (int session = 0; session < 3; ++session) {
        SCOPED_TRACE(session);
        PtyWorkbench workbench(runtime->SlavePath());
        workbench.WriteBytes({ucan::kEnd});
        workbench.Send(FromWorkbench(kValve, 0, 0x80));
        const auto name = workbench.Receive();
        ASSERT_TRUE(name.has_value());
        EXPECT_TRUE(IsNameOf(*name, kValve));
        workbench.Send(FromWorkbench(kPump, 8, 0xC0));  // values keep coming while the port closes
        ASSERT_TRUE(workbench.Receive().has_value());
        // The close sequence goes out before the port closes, while values may still be arriving.
        workbench.WriteBytes({ucan::kCloseSequence[0], ucan::kCloseSequence[1], ucan::kCloseSequence[2]});
        workbench.Close();
    }
}

TEST_F(BenchRuntimeTest, VerboseModePrintsEveryFrameAsTheMonitorShowsIt) {
    RuntimeOptions options;
    options.verbose = true;
    Start(options);
    PtyWorkbench workbench(runtime->SlavePath());
    workbench.Send(FromWorkbench(kPump, 0, 0x80));
    ASSERT_TRUE(workbench.Receive().has_value());
    // Every empty data column takes three characters, so eight empty columns fill 24 spaces.
    EXPECT_TRUE(printed.WaitFor("<- L 05 3F 00 ---- R 0|" + std::string(24, ' ') + " |\n"));
    // Four data bytes are printed in hex, padding fills the other four columns, and the bytes
    // follow again as text after the bar.
    EXPECT_TRUE(printed.WaitFor("-> L 3F 05 00 ---- - 4| 50 55 4D 50" + std::string(12, ' ') + " |PUMP\n"))
        << printed.Text();
}

TEST_F(BenchRuntimeTest, RunsCommandsAndGoesOnAfterTheirEnd) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    RuntimeOptions options;
    options.commandFd = pipeFds[0];
    Start(options);
    const std::string commands = "raise 5 0x0003\nset 5 8 123";  // the last line has no newline
    ASSERT_EQ(::write(pipeFds[1], commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
    ::close(pipeFds[1]);
    EXPECT_TRUE(printed.WaitFor("errors 0x0003\n"));
    EXPECT_TRUE(printed.WaitFor("ok 123\n")) << printed.Text();

    PtyWorkbench workbench(runtime->SlavePath());
    workbench.Send(FromWorkbench(kPump, 8, 0x80));
    const auto value = workbench.Receive();
    ASSERT_TRUE(value.has_value()) << "the bench goes on after the end of its commands";
    // 123 read back little-endian over two bytes.
    EXPECT_EQ(DataOf(*value), (std::vector<std::uint8_t>{123, 0}));
    ::close(pipeFds[0]);
}

}  // namespace
}  // namespace tessaline::bench
