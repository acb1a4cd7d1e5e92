// How the writer ends: the frames queued go out first, for as long as the flush
// limit allows; what is left then is dropped and counted; the last call runs on
// the writer once its write under way has returned, and nobody waits for it who
// does not ask to.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/buslink/FrameSender.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;

CanFrame Numbered(std::uint8_t n) {
    CanFrame frame{};
    frame.Data[0] = n;
    return frame;
}

// What the writer did, in order; its writes hang until the log is opened.
class WriterLog {
public:
    void Write(const CanFrame& frame) {
        std::unique_lock lock(lock_);
        entries_.push_back("write " + std::to_string(frame.Data[0]));
        changed_.notify_all();
        changed_.wait_for(lock, 10s, [&] { return open_; });
    }
    void Last() {
        std::lock_guard lock(lock_);
        entries_.push_back("last");
        lastThread_ = std::this_thread::get_id();
    }
    void Open() {
        std::lock_guard lock(lock_);
        open_ = true;
        changed_.notify_all();
    }
    bool WaitForWrites(std::size_t count) {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, 5s, [&] { return entries_.size() >= count; });
    }
    std::vector<std::string> Entries() {
        std::lock_guard lock(lock_);
        return entries_;
    }
    std::thread::id LastThread() {
        std::lock_guard lock(lock_);
        return lastThread_;
    }
private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::string> entries_;
    std::thread::id lastThread_;
    bool open_ = false;
};

class FrameSenderTest : public ::testing::Test {
protected:
    // Starts the writer with count frames queued, the first of them hanging in its write.
    void StartWithQueued(std::uint8_t count) {
        sender.Start([&](CanFrame& frame) { log.Write(frame); });
        for (std::uint8_t n = 0; n < count; ++n) ASSERT_EQ(sender.Push(Numbered(n)), FrameSender::Queued::Yes);
        ASSERT_TRUE(log.WaitForWrites(1));
    }

    WriterLog log;  // outlives the writer
    FrameSender sender;
};

TEST_F(FrameSenderTest, FinishLetsTheQueueOutThenRunsTheLastCallOnTheWriter) {
    StartWithQueued(3);
    sender.Finish(10s, [&] { log.Last(); });
    EXPECT_TRUE(sender.Finishing()) << "returned while the writer still hangs in its first write";
    EXPECT_EQ(sender.Push(Numbered(9)), FrameSender::Queued::Stopped);
    log.Open();
    sender.Join();
    EXPECT_FALSE(sender.Finishing());
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"write 0", "write 1", "write 2", "last"}));
    EXPECT_NE(log.LastThread(), std::this_thread::get_id());
    EXPECT_EQ(sender.Refused(), 0u);
}

TEST_F(FrameSenderTest, PastTheFlushLimitTheRestIsDroppedAndCountedBeforeTheLastCall) {
    StartWithQueued(4);
    sender.Finish(0ms, [&] { log.Last(); });
    log.Open();
    sender.Join();
    EXPECT_EQ(log.Entries(), (std::vector<std::string>{"write 0", "last"}))
        << "the write under way ends, the frames behind it go no further";
    EXPECT_EQ(sender.Refused(), 3u);

    sender.Start([&](CanFrame& frame) { log.Write(frame); });
    EXPECT_EQ(sender.Push(Numbered(5)), FrameSender::Queued::Yes) << "a finished sender starts again";
    sender.Stop(1s);
    EXPECT_EQ(log.Entries().back(), "write 5");
}

}  // namespace
}  // namespace tessaline
