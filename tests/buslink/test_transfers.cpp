/*
 * Tests for the download worker (CANprocess) and the upload worker (CANwrProcess), run over a
 * BusLink that is connected to a FakeDriver, with a ManualClock deciding every time-out. Each
 * frame the link writes reaches OnWrite through the driver's write hook. The test-set respond
 * function picks the device's answer frames under deviceLock, and Deliver feeds them back so the
 * workers see them as received traffic. In a download, the workbench sends a request, acknowledges
 * each chunk the device returns, and stops at an empty frame. In an upload, it sends chunks of up
 * to eight bytes, and the device acknowledges or refuses each one. WaitWritten and Written keep
 * the test thread in step with the worker threads, so that time is only advanced after the frame
 * it concerns has gone out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "FakeDriver.h"
#include "ManualClock.h"
#include "RecordingUserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/BusFrame.h"
#include "app/buslink/FrameId.h"
#include "app/buslink/uCANprocess.h"
#include "app/buslink/uCANwrProcess.h"
#include "app/monitor/WatchList.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::FakeDriver;
using testing::ManualClock;
using testing::RecordingUserPort;

// The device node: device frames come from it and requests and acknowledgements go to it.
constexpr std::uint8_t kNode = 5;

// Defaults to a frame from kNode to the workbench; passing another src or dest gives traffic of
// other nodes that the workers must ignore.
CanFrame FromDevice(std::uint8_t reg, std::uint8_t flags, std::vector<std::uint8_t> data, std::uint8_t src = kNode,
                    std::uint8_t dest = kPcNode) {
    return BusFrame(dest, src, reg, flags, data.data(), data.size());
}

// Consecutive byte values that wrap at 256, e.g. Bytes(3, 0x10) gives 0x10, 0x11, 0x12, so a
// misplaced or lost byte shows in a comparison.
std::vector<std::uint8_t> Bytes(std::size_t count, std::uint8_t first) {
    std::vector<std::uint8_t> v(count);
    for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

// Plays the device: every frame the workbench writes is handed to respond, whose
// answer frames travel back through the driver's receive thread.
class TransferTest : public ::testing::Test {
protected:
    // ASSERT_TRUE ends SetUp if connecting fails; the hook is installed only once the link is up.
    void SetUp() override {
        link.SetConnectionType(2);
        ASSERT_TRUE(link.ConnectBus());
        driver.setWriteHook(&TransferTest::OnWrite, this);
    }
    // Removing the hook stops the driver calling into a fixture whose members are about to be
    // destroyed.
    void TearDown() override { driver.setWriteHook(nullptr, nullptr); }

    // Answers are chosen under deviceLock because respond is mutable state that the test thread
    // also replaces; Deliver runs after the lock is dropped.
    static void OnWrite(const CanFrame* frame, void* context) {
        auto* self = static_cast<TransferTest*>(context);
        std::vector<CanFrame> answers;
        {
            std::lock_guard lock(self->deviceLock);
            if (self->respond) answers = self->respond(*frame);
        }
        if (!answers.empty()) self->driver.Deliver(answers);
    }

    // Answers each request or acknowledgement on reg with the next of answers.
    void DownloadScript(std::uint8_t reg, std::vector<std::vector<CanFrame>> answers) {
        std::lock_guard lock(deviceLock);
        // Frames not on reg, not addressed to kNode or not requests get no answer. Every other
        // frame (the request and each acknowledgement) takes the next group in turn, and once the
        // groups run out the device stays silent. With four groups the request gets the first and
        // three acknowledgements get the rest, so the closing empty frame is never acknowledged.
        respond = [reg, answers, next = std::size_t{0}](const CanFrame& f) mutable -> std::vector<CanFrame> {
            if (FrameReg(f) != reg || FrameDest(f) != kNode || !FrameIsRequest(f)) return {};
            return next < answers.size() ? answers[next++] : std::vector<CanFrame>{};
        };
    }

    // Acknowledges every chunk, with R on the chunk number refuseAt (0-based).
    void UploadScript(int refuseAt = -1) {
        std::lock_guard lock(deviceLock);
        // Only reg-7 frames with W set count as chunks. count is compared before it is
        // incremented, so the first chunk is number 0, and the default of -1 is never matched.
        respond = [refuseAt, count = 0](const CanFrame& f) mutable -> std::vector<CanFrame> {
            if (FrameReg(f) != 7 || (FrameFlags(f) & fl::W) == 0) return {};
            const std::uint8_t flags = count++ == refuseAt ? fl::R : 0;
            return {FromDevice(7, flags, {})};
        };
    }

    // What the workbench has written, once everything it has sent reached the driver.
    std::vector<CanFrame> Written(std::size_t from = 0) {
        // WaitUntilSent first, so frames still queued in the link are included. from must not
        // exceed the number of frames the driver has recorded so far.
        EXPECT_TRUE(link.WaitUntilSent(5s));
        const auto all = driver.WrittenFrames();
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

    // Waits until the workbench has written count frames in all.
    bool WaitWritten(std::size_t count) {
        // Counts Sent echoes at the user port, not driver frames. It returns false if WaitFor
        // gives up before count is reached.
        return user.WaitFor([&](const RecordingUserPort& u) {
            return std::count_if(u.echoes().begin(), u.echoes().end(), [](const testing::EchoedFrame& e) {
                       return e.direction == FrameDirection::Sent;
                   }) >= static_cast<std::ptrdiff_t>(count);
        });
    }

    RecordingUserPort user;
    ReceiveDispatch dispatch{user};
    FakeDriver driver{"libcorvane.so"};
    // Before the link: its writer thread may still be answering a frame while the
    // test ends, until the link goes.
    std::mutex deviceLock;
    // Empty means a device that answers nothing; OnWrite checks for this before calling it.
    std::function<std::vector<CanFrame>(const CanFrame&)> respond;
    ManualClock clock;
    // Declared after user, dispatch and clock, which it refers to, so it is destroyed before them.
    BusLink link{user, dispatch, FAKE_DRIVER_DIR, clock};
    // Downloads fill it; uploads send what it holds.
    TransferBuffer buffer;
    // Last, so it is destroyed first, while the link, buffer and clock it uses still exist.
    TransferPath path{link, dispatch, buffer, clock};
};

TEST_F(TransferTest, DownloadCollectsChunksUntilTheEmptyFrame) {
    const auto block = Bytes(19, 0x10);
    const std::vector<std::uint8_t> part1(block.begin(), block.begin() + 8), part2(block.begin() + 8, block.begin() + 16),
        part3(block.begin() + 16, block.end());
    // 19 bytes arrive as chunks of 8, 8 and 3, then an empty frame ends the download.
    DownloadScript(1, {{FromDevice(1, 0, part1)}, {FromDevice(1, 0, part2)}, {FromDevice(1, 0, part3)},
                       {FromDevice(1, 0, {})}});
    buffer = {0xEE};  // a download starts from an empty buffer
    CANprocess download(path, kNode, DownloadKind::MenuList);
    EXPECT_EQ(download.WaitFor(), TransferResult::Done);
    EXPECT_EQ(buffer, block);

    const auto written = Written();
    ASSERT_EQ(written.size(), 4u) << "the request and three acknowledgements";
    // The request and the acknowledgements differ only in the last argument of the id.
    EXPECT_EQ(std::uint32_t{written[0].Id}, MakeFrameId(3, kNode, 63, 1, 0xC0));
    EXPECT_EQ(written[0].FrameFormat, 0xC0);
    for (std::size_t i = 1; i < written.size(); ++i) {
        EXPECT_EQ(std::uint32_t{written[i].Id}, MakeFrameId(3, kNode, 63, 1, 0x80));
        EXPECT_EQ(written[i].FrameFormat, 0xC0);
        EXPECT_EQ(written[i].Dlc, 0);
    }
}

TEST_F(TransferTest, DownloadKeepsGoingOnAnEmptyFrameWithR) {
    DownloadScript(4, {{FromDevice(4, fl::R, {})}, {FromDevice(4, 0, {1, 2, 3})}, {FromDevice(4, 0, {})}});
    CANprocess download(path, kNode, DownloadKind::ErrorList);
    EXPECT_EQ(download.WaitFor(), TransferResult::Done);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(Written().size(), 3u) << "the R frame is acknowledged too";
}

TEST_F(TransferTest, DownloadDiscardsFramesOfOtherNodes) {
    // Three frames arrive in one answer group; only the third passes both the source and the
    // destination check, so exactly one chunk is acknowledged.
    DownloadScript(4, {{FromDevice(4, 0, {9, 9}, 6),            // from another node
                        FromDevice(4, 0, {8, 8}, kNode, 12),    // to another node
                        FromDevice(4, 0, {7}, kNode)},          // the device's chunk
                       {FromDevice(4, 0, {})}});
    CANprocess download(path, kNode, DownloadKind::ErrorList);
    EXPECT_EQ(download.WaitFor(), TransferResult::Done);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{7}));
    EXPECT_EQ(Written().size(), 2u) << "one acknowledgement only";
}

TEST_F(TransferTest, DownloadTimesOutAfterTheIdleTimeOfItsKind) {
    struct Case {
        DownloadKind kind;
        std::chrono::milliseconds idle;
    };
    // The driver's record grows across iterations, so before marks where each kind's request
    // starts. Register 0 is never requested, which keeps the device silent.
    for (const Case c : {Case{DownloadKind::ErrorList, 1000ms}, Case{DownloadKind::MenuList, 2000ms},
                         Case{DownloadKind::DataFile, 2000ms}}) {
        DownloadScript(0, {});  // a silent device
        const std::size_t before = Written().size();
        CANprocess download(path, kNode, c.kind);
        ASSERT_TRUE(WaitWritten(before + 1)) << "the request";
        // One millisecond short of the idle time; the 150 ms wait is real time, giving the worker
        // a chance to finish wrongly.
        clock.Advance(c.idle - 1ms);
        EXPECT_FALSE(download.WaitUntilFinished(150ms)) << int(c.kind) << ": still within its idle time";
        clock.Advance(1ms);
        ASSERT_TRUE(download.WaitUntilFinished(5s)) << int(c.kind);
        EXPECT_EQ(download.WaitFor(), TransferResult::TimedOut) << int(c.kind);
    }
}

// Every frame that moves a download on, a chunk or an empty frame with R, gives the
// device its whole idle time again.
TEST_F(TransferTest, DownloadIdleTimeCountsFromTheLastFrame) {
    // Frames land at 900, 1800 and 2700 ms, each within 1 s of the one before. The deadline
    // therefore moves to 3700 ms: at 3699 ms the download still runs, and at 3700 ms it times out.
    CANprocess download(path, kNode, DownloadKind::ErrorList);  // 1 s idle
    ASSERT_TRUE(WaitWritten(1));
    const std::vector<CanFrame> frames = {FromDevice(4, fl::R, {}), FromDevice(4, 0, {1, 2}), FromDevice(4, 0, {3})};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        clock.Advance(900ms);  // beyond the first frame's deadline from the second one on
        driver.Deliver({frames[i]});
        ASSERT_TRUE(WaitWritten(2 + i)) << "frame " << i << " acknowledged, so the download still ran";
    }
    clock.Advance(999ms);
    EXPECT_FALSE(download.WaitUntilFinished(150ms));
    clock.Advance(1ms);
    ASSERT_TRUE(download.WaitUntilFinished(5s));
    EXPECT_EQ(download.WaitFor(), TransferResult::TimedOut);
    EXPECT_EQ(buffer, (std::vector<std::uint8_t>{1, 2, 3})) << "what arrived before the time-out stays";
}

TEST_F(TransferTest, DownloadEndsAtItsTotalTimeDespiteATrickleOfChunks) {
    CANprocess download(path, kNode, DownloadKind::MenuList);  // 2 s idle, 15 s total
    ASSERT_TRUE(WaitWritten(1));
    std::size_t acknowledged = 0;
    // Chunks at 1500, 3000 … 13500 ms make nine, each within the 2 s idle time. The advance below
    // reaches 15 s, so only the total time can end the download, leaving nine bytes in the buffer.
    for (auto elapsed = 1500ms; elapsed < 15s; elapsed += 1500ms) {
        clock.Advance(1500ms);
        driver.Deliver({FromDevice(1, 0, {7})});
        ASSERT_TRUE(WaitWritten(2 + acknowledged++)) << elapsed.count();
    }
    clock.Advance(1500ms);  // 15 s in all
    ASSERT_TRUE(download.WaitUntilFinished(5s));
    EXPECT_EQ(download.WaitFor(), TransferResult::TimedOut);
    EXPECT_EQ(buffer.size(), acknowledged);
}

TEST_F(TransferTest, UploadSendsChunksAndAnEmptyClosingChunk) {
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> chunkSizes;
    };
    // Lengths of 10, 8 and 17 give chunks 8+2, 8 and 8+8+1. Each ends with an empty chunk, even
    // when the length is an exact multiple of eight. Only the first chunk carries 0x68 in its id;
    // every later one carries 0x28.
    for (const Case& c : {Case{10, {8, 2, 0}}, Case{8, {8, 0}}, Case{17, {8, 8, 1, 0}}}) {
        const std::size_t before = Written().size();
        UploadScript();
        buffer = Bytes(c.length, 0x40);
        CANwrProcess upload(path, kNode);
        EXPECT_EQ(upload.WaitFor(), TransferResult::Done) << c.length;
        const auto written = Written(before);
        ASSERT_EQ(written.size(), c.chunkSizes.size()) << c.length;
        std::vector<std::uint8_t> sent;
        for (std::size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(written[i].Dlc, c.chunkSizes[i]) << c.length << " chunk " << i;
            EXPECT_EQ(std::uint32_t{written[i].Id}, MakeFrameId(3, kNode, 63, 7, i == 0 ? 0x68 : 0x28));
            EXPECT_EQ(written[i].FrameFormat, 0x80);
            sent.insert(sent.end(), written[i].Data, written[i].Data + written[i].Dlc);
        }
        EXPECT_EQ(sent, buffer) << c.length;
    }
}

TEST_F(TransferTest, RefusedUploadSendsNoFurtherChunk) {
    // 20 bytes need more than three chunks, so a refusal at chunk n means the refused chunk is the
    // last written: n + 1 frames in all.
    for (int refuseAt : {0, 1, 2}) {
        const std::size_t before = Written().size();
        UploadScript(refuseAt);
        buffer = Bytes(20, 0);
        CANwrProcess upload(path, kNode);
        EXPECT_EQ(upload.WaitFor(), TransferResult::Refused) << refuseAt;
        EXPECT_EQ(Written(before).size(), static_cast<std::size_t>(refuseAt + 1)) << refuseAt;
    }
}

TEST_F(TransferTest, UploadTimesOutWhenTheDeviceIsSilent) {
    buffer = Bytes(3, 0);
    CANwrProcess upload(path, kNode);
    ASSERT_TRUE(WaitWritten(1));
    // The upload's idle time is 2 s, one millisecond more than this advance.
    clock.Advance(1999ms);
    EXPECT_FALSE(upload.WaitUntilFinished(150ms));
    clock.Advance(1ms);
    ASSERT_TRUE(upload.WaitUntilFinished(5s));
    EXPECT_EQ(upload.WaitFor(), TransferResult::TimedOut);
    EXPECT_EQ(Written().size(), 1u);
}

// Each acknowledgement gives the device its 2 s again, but the whole upload gets 30 s.
TEST_F(TransferTest, UploadIdleTimeCountsFromEachAcknowledgementUntilTheTotalTime) {
    // 320 bytes are more chunks than 30 s of acknowledgements at 1.5 s can carry, so only the
    // total time can end the upload.
    buffer = Bytes(8 * 40, 0);
    CANwrProcess upload(path, kNode);
    ASSERT_TRUE(WaitWritten(1));
    std::size_t chunks = 1;
    // Nineteen acknowledgements at 1500 … 28500 ms take the count from 1 to 20 chunks; the
    // acknowledgement at 30 s arrives after the total time and gets no chunk.
    for (auto elapsed = 1500ms; elapsed < 30s; elapsed += 1500ms) {
        clock.Advance(1500ms);
        driver.Deliver({FromDevice(7, 0, {})});
        ASSERT_TRUE(WaitWritten(++chunks)) << "acknowledged at " << elapsed.count() << " ms";
    }
    clock.Advance(1500ms);  // 30 s in all
    driver.Deliver({FromDevice(7, 0, {})});
    ASSERT_TRUE(upload.WaitUntilFinished(5s));
    EXPECT_EQ(upload.WaitFor(), TransferResult::TimedOut);
    EXPECT_EQ(Written().size(), chunks) << "no chunk after the total time";
}

TEST_F(TransferTest, TransfersRestoreTheReceiveModeAndItsSelection) {
    MenuItemType item;
    WatchList watch;
    // A mode with a filter item and list, which a transfer must hand back unchanged once it ends.
    dispatch.SetReceiveMode(ReceiveMode::Browsing, &item, &watch);
    DownloadScript(1, {{FromDevice(1, 0, {})}});
    {
        CANprocess download(path, kNode, DownloadKind::MenuList);
        EXPECT_EQ(download.WaitFor(), TransferResult::Done);
    }
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Browsing);
    EXPECT_EQ(dispatch.FilterItem(), &item);
    EXPECT_EQ(dispatch.FilterList(), &watch);

    dispatch.SetReceiveMode(ReceiveMode::Idle);
    UploadScript();
    buffer = Bytes(1, 0);
    {
        CANwrProcess upload(path, kNode);
        EXPECT_EQ(upload.WaitFor(), TransferResult::Done);
    }
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Idle);
    EXPECT_EQ(dispatch.TargetReg(), 7) << "mode 0 parameters are left as the transfer set them";
}

TEST_F(TransferTest, ReleasingARunningWorkerStopsIt) {
    // The ManualClock is never advanced, so the idle time-out can never end this download. Leaving
    // the scope destroys the worker while it is still waiting, and the destructor must return
    // within a second of real time.
    DownloadScript(0, {});
    const auto start = std::chrono::steady_clock::now();
    {
        CANprocess download(path, kNode, DownloadKind::DataFile);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms) << "the 2 s idle time-out was not waited out";
}

}  // namespace
}  // namespace tessaline
