#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/monitor/LogSink.h"
#include "app/monitor/LogWriter.h"
#include "app/monitor/WatchLog.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class WatchLogTest : public ::testing::Test {
protected:
    void Rows(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) rows.emplace_back(&item);
    }
    void Value(std::size_t row, const std::string& time, const std::string& value, std::chrono::milliseconds at) {
        log.Step(rows, row, time, value, Clock::TimePoint(at));
    }
    // Starts logging into file; the reason when it cannot be created.
    std::optional<std::string> Start(const std::string& file) {
        std::string failure;
        auto sink = CreateLogFile(file, failure);
        if (!sink) return failure;
        log.Start(writer, std::move(sink));
        return std::nullopt;
    }
    // What the file holds once the writer has written everything posted.
    std::string File() {
        EXPECT_TRUE(writer.WaitUntilWritten(5s));
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    const tessaline::testing::TempWorkDir scratch{tessaline::testing::TempWorkDir::Mode::Stay};
    const std::filesystem::path& dir = scratch.path();
    const std::string path = (dir / "watch.asc").string();
    MenuItemType item;
    std::vector<WatchRow> rows;
    std::vector<std::string> failures;  // reported on the writer's thread, read after WaitUntilWritten
    LogWriter writer{[this](const std::string& failure) { failures.push_back(failure); }};
    WatchLog log;
};

TEST_F(WatchLogTest, OneRowWritesEachValueWhenTheNextArrivesAndStopDropsThePendingOne) {
    Rows(1);
    ASSERT_EQ(Start(path), std::nullopt);
    Value(0, "10:00:00.001", "A", 1ms);
    Value(0, "10:00:00.002", "B", 2ms);
    Value(0, "10:00:00.003", "C", 3ms);
    EXPECT_EQ(rows[0].logField, "10:00:00.003;C;");
    log.Stop();
    EXPECT_EQ(File(), "10:00:00.001;A;\r\n10:00:00.002;B;\r\n");
}

TEST_F(WatchLogTest, TwoRowsShareALineAndARowWithoutAValueGivesEmptyFields) {
    Rows(2);
    ASSERT_EQ(Start(path), std::nullopt);
    Value(0, "t1", "A1", 1ms);
    Value(1, "t2", "B1", 2ms);
    Value(0, "t3", "A2", 3ms);
    EXPECT_EQ(File(), "t1;A1;t2;B1;\r\n");
    EXPECT_EQ(rows[0].logField, "t3;A2;");
    EXPECT_EQ(rows[1].logField, kNoLogValue);
    Value(0, "t4", "A3", 4ms);
    EXPECT_EQ(File(), "t1;A1;t2;B1;\r\nt3;A2;;;\r\n");
}

TEST_F(WatchLogTest, SixtyPerMinuteWritesAtMostOneLinePerSecondWithTheNewestValue) {
    Rows(1);
    log.SetMaxRate(60);
    ASSERT_EQ(Start(path), std::nullopt);
    for (int i = 0; i <= 35; ++i) {
        const std::string n = std::to_string(i);
        Value(0, "T" + n, "v" + n, i * 100ms);
    }
    log.Stop();
    // The first line is not held back; then more than a second must pass.
    EXPECT_EQ(File(), "T0;v0;\r\nT11;v11;\r\nT22;v22;\r\nT33;v33;\r\n");
}

TEST_F(WatchLogTest, AFailingWriteIsReportedOnceAndLoggingGoesOn) {
    Rows(1);
    ASSERT_EQ(Start("/dev/full"), std::nullopt);
    for (int i = 0; i < 5; ++i) Value(0, "t", "v", i * 1ms);
    ASSERT_TRUE(writer.WaitUntilWritten(5s));
    ASSERT_EQ(failures.size(), 1u) << "four lines failed";
    EXPECT_THAT(failures[0], ::testing::HasSubstr("/dev/full"));
    EXPECT_THAT(failures[0], ::testing::HasSubstr("No space left on device"));
    EXPECT_TRUE(log.Active());
    log.Stop();
    ASSERT_TRUE(writer.WaitUntilWritten(5s));
    EXPECT_EQ(writer.WriteFailure(), failures[0]) << "whoever ends logging can still tell";

    // A new file starts a new report.
    ASSERT_EQ(Start("/dev/full"), std::nullopt);
    ASSERT_TRUE(writer.WaitUntilWritten(5s));
    EXPECT_EQ(writer.WriteFailure(), std::nullopt);
    Value(0, "t", "v", 10ms);
    ASSERT_TRUE(writer.WaitUntilWritten(5s));
    EXPECT_EQ(failures.size(), 2u);
}

TEST_F(WatchLogTest, AFileThatCannotBeCreatedIsRefusedAndNothingIsLogged) {
    Rows(1);
    const auto error = Start((dir / "missing" / "watch.asc").string());
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, ::testing::HasSubstr("No such file or directory"));
    EXPECT_FALSE(log.Active());
    Value(0, "t", "v", 1ms);
    EXPECT_EQ(rows[0].logField, kNoLogValue);
}

TEST_F(WatchLogTest, StartEmptiesAnExistingFile) {
    std::ofstream(path) << "old content\n";
    ASSERT_EQ(Start(path), std::nullopt);
    log.Stop();
    EXPECT_EQ(File(), "");
}

// A sink that holds every write until it is released, as a stalled network folder
// does, and keeps what it was given.
class HeldSink final : public LogSink {
public:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool released = false;
        int writing = 0;  // writes that have begun
        std::vector<std::string> lines;
    };

    explicit HeldSink(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::optional<std::string> Write(std::string_view line) override {
        std::unique_lock lock(state_->lock);
        ++state_->writing;
        state_->changed.notify_all();
        state_->changed.wait_for(lock, 10s, [&] { return state_->released; });
        state_->lines.emplace_back(line);
        return std::nullopt;
    }

private:
    std::shared_ptr<State> state_;
};

TEST(LogWriter, PostingNeverWaitsForAStalledSinkAndAFullQueueDropsAndCounts) {
    auto held = std::make_shared<HeldSink::State>();
    LogWriter writer([](const std::string&) {});
    writer.Open(std::make_unique<HeldSink>(held));
    ASSERT_TRUE(writer.Post("first"));
    {
        std::unique_lock lock(held->lock);
        ASSERT_TRUE(held->changed.wait_for(lock, 5s, [&] { return held->writing == 1; }));
    }
    // The writer is stuck in its first write: the queue fills, then refuses.
    for (std::size_t i = 0; i < LogWriter::kCapacity; ++i) ASSERT_TRUE(writer.Post(std::to_string(i))) << i;
    EXPECT_FALSE(writer.Post("one too many"));
    EXPECT_FALSE(writer.Post("two too many"));
    EXPECT_EQ(writer.Dropped(), 2u);
    writer.Close();
    {
        std::lock_guard lock(held->lock);
        held->released = true;
    }
    held->changed.notify_all();

    ASSERT_TRUE(writer.WaitUntilWritten(10s));
    std::lock_guard lock(held->lock);
    ASSERT_EQ(held->lines.size(), LogWriter::kCapacity + 1);
    EXPECT_EQ(held->lines.front(), "first");
    for (std::size_t i = 0; i < LogWriter::kCapacity; ++i) ASSERT_EQ(held->lines[i + 1], std::to_string(i)) << "in order";
    EXPECT_EQ(writer.Dropped(), 2u);
}

// The end of the program waits a bounded time for a stalled log: what is still
// queued then is dropped and counted, and only the write under way is waited for.
TEST(LogWriter, StoppingDropsAndCountsWhatAStalledSinkLeftQueued) {
    auto held = std::make_shared<HeldSink::State>();
    LogWriter writer([](const std::string&) {});
    writer.Open(std::make_unique<HeldSink>(held));
    for (const char* line : {"first", "second", "third"}) ASSERT_TRUE(writer.Post(line));
    {
        std::unique_lock lock(held->lock);
        ASSERT_TRUE(held->changed.wait_for(lock, 5s, [&] { return held->writing == 1; }));
    }
    std::thread stopping([&] { writer.Stop(10ms); });
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (writer.Dropped() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(writer.Dropped(), 2u) << "the two lines behind the stalled one";
    {
        std::lock_guard lock(held->lock);
        held->released = true;
    }
    held->changed.notify_all();
    stopping.join();

    EXPECT_FALSE(writer.Post("after the end"));
    EXPECT_EQ(writer.Dropped(), 3u);
    std::lock_guard lock(held->lock);
    EXPECT_THAT(held->lines, ElementsAre("first"));
}

}  // namespace
}  // namespace tessaline
