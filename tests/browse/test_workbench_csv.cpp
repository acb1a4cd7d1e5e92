// "Save to CSV" as the window and the command-line tool ask the workbench for it:
// line 1 dates the file by the workbench's clock, and a failure is the system's text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ManualClock.h"
#include "RecordingUserPort.h"
#include "TempWorkDir.h"
#include "app/Workbench.h"

namespace tessaline {
namespace {

using testing::ManualClock;
using testing::RecordingUserPort;
using testing::TempWorkDir;

TEST(WorkbenchCsv, TheFileIsDatedByTheClockAndAFailureIsTheSystemsText) {
    RecordingUserPort user;
    ManualClock clock;  // 12 December 2025, midday
    Workbench workbench(user, ".", clock);
    const TempWorkDir dir(TempWorkDir::Mode::Stay);
    const std::string path = (dir.path() / "bench.csv").string();

    ASSERT_EQ(workbench.SaveCsv(path), std::nullopt);
    std::ifstream file(path, std::ios::binary);
    std::stringstream saved;
    saved << file.rdbuf();
    // The C locale's short date: the tests set no LC_TIME.
    EXPECT_EQ(saved.str().substr(0, saved.str().find("\r\n")), "Device:     Date: 12/12/25");
    EXPECT_EQ(saved.str(), workbench.CsvFileText());

    const std::string missing = (dir.path() / "no such folder" / "x.csv").string();
    const auto failure = workbench.SaveCsv(missing);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("No such file or directory"), std::string::npos) << *failure;
    user.BeginShutdown();
}

}  // namespace
}  // namespace tessaline
