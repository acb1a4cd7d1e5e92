/*
 * Checks how WatchLog turns the values of watch rows into lines of a text file. Each Step puts the
 * row's "time;value;" into that row's logField. A line with the fields of every row, ending in
 * CRLF, is written when a row that already holds a value gets another one. The tests also cover
 * Start, which truncates the file or refuses it, Stop, which drops what is still pending, the
 * per-minute limit set by SetMaxRate, and the single report of a failing write, which stays
 * readable through WriteFailure.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/monitor/WatchLog.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class WatchLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A char array rather than a literal, because mkdtemp overwrites the XXXXXX in place with
        // the name of the folder it created.
        char folder[] = "/tmp/tessaline-log-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        path = (dir / "watch.asc").string();
    }
    // Deletes the whole temporary folder with the log file in it, so no test sees another test's
    // file.
    void TearDown() override { std::filesystem::remove_all(dir); }

    void Rows(std::size_t n) {
        // Every row points at the same item, since only the row's position in the vector matters
        // to the log.
        for (std::size_t i = 0; i < n; ++i) rows.emplace_back(&item);
    }
    void Value(std::size_t row, const std::string& time, const std::string& value, std::chrono::milliseconds at) {
        // Every value fed through this helper must not come back with a write failure.
        EXPECT_EQ(log.Step(rows, row, time, value, Clock::TimePoint(at)), std::nullopt);
    }
    std::string File() const {
        // Read in binary so that the CRLF line ends reach the comparison unchanged.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
    std::string path;
    MenuItemType item;
    std::vector<WatchRow> rows;
    WatchLog log;
};

TEST_F(WatchLogTest, OneRowWritesEachValueWhenTheNextArrivesAndStopDropsThePendingOne) {
    Rows(1);
    ASSERT_EQ(log.Start(path), std::nullopt);
    Value(0, "10:00:00.001", "A", 1ms);
    Value(0, "10:00:00.002", "B", 2ms);
    Value(0, "10:00:00.003", "C", 3ms);
    EXPECT_EQ(rows[0].logField, "10:00:00.003;C;");
    log.Stop();
    EXPECT_EQ(File(), "10:00:00.001;A;\r\n10:00:00.002;B;\r\n");
}

TEST_F(WatchLogTest, TwoRowsShareALineAndARowWithoutAValueGivesEmptyFields) {
    Rows(2);
    ASSERT_EQ(log.Start(path), std::nullopt);
    Value(0, "t1", "A1", 1ms);
    Value(1, "t2", "B1", 2ms);
    // Row 0 already holds A1, so A2 writes the line first and then becomes the new pending value.
    Value(0, "t3", "A2", 3ms);
    EXPECT_EQ(File(), "t1;A1;t2;B1;\r\n");
    EXPECT_EQ(rows[0].logField, "t3;A2;");
    EXPECT_EQ(rows[1].logField, kNoLogValue);
    Value(0, "t4", "A3", 4ms);
    // Row 1 had no value since the last line, so it contributes two empty fields, giving ";;"
    // after "t3;A2;".
    EXPECT_EQ(File(), "t1;A1;t2;B1;\r\nt3;A2;;;\r\n");
}

TEST_F(WatchLogTest, SixtyPerMinuteWritesAtMostOneLinePerSecondWithTheNewestValue) {
    Rows(1);
    log.SetMaxRate(60);
    ASSERT_EQ(log.Start(path), std::nullopt);
    for (int i = 0; i <= 35; ++i) {
        const std::string n = std::to_string(i);
        // Values arrive every 100 ms, so the written values at 0, 1100, 2200 and 3300 ms are each
        // the first more than a second after the previous line; v34 and v35 are still pending at
        // Stop.
        Value(0, "T" + n, "v" + n, i * 100ms);
    }
    log.Stop();
    // The first line is not held back; then more than a second must pass.
    EXPECT_EQ(File(), "T0;v0;\r\nT11;v11;\r\nT22;v22;\r\nT33;v33;\r\n");
}

TEST_F(WatchLogTest, AFailingWriteIsReportedOnceAndLoggingGoesOn) {
    Rows(1);
    ASSERT_EQ(log.Start("/dev/full"), std::nullopt);
    std::vector<std::string> failures;
    for (int i = 0; i < 5; ++i) {
        // Writing to /dev/full fails with ENOSPC, yet only one of the five steps returns the error
        // text.
        if (auto failure = log.Step(rows, 0, "t", "v", Clock::TimePoint(i * 1ms))) failures.push_back(*failure);
    }
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], ::testing::HasSubstr("/dev/full"));
    EXPECT_THAT(failures[0], ::testing::HasSubstr("No space left on device"));
    EXPECT_TRUE(log.Active());
    log.Stop();
    EXPECT_EQ(log.WriteFailure(), failures[0]) << "whoever ends logging can still tell";

    // A new file starts a new report.
    ASSERT_EQ(log.Start("/dev/full"), std::nullopt);
    // Start clears the earlier report, so the next failing Step reports again.
    EXPECT_EQ(log.WriteFailure(), std::nullopt);
    EXPECT_EQ(log.Step(rows, 0, "t", "v", Clock::TimePoint(10ms)).has_value(), true);
}

TEST_F(WatchLogTest, AFileThatCannotBeCreatedIsRefusedAndNothingIsLogged) {
    Rows(1);
    const auto error = log.Start((dir / "missing" / "watch.asc").string());
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, ::testing::HasSubstr("No such file or directory"));
    EXPECT_FALSE(log.Active());
    Value(0, "t", "v", 1ms);
    // An inactive log leaves the row untouched and reports nothing.
    EXPECT_EQ(rows[0].logField, kNoLogValue);
}

TEST_F(WatchLogTest, StartEmptiesAnExistingFile) {
    std::ofstream(path) << "old content\n";
    ASSERT_EQ(log.Start(path), std::nullopt);
    log.Stop();
    EXPECT_EQ(File(), "");
}

}  // namespace
}  // namespace tessaline
