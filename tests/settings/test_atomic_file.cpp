#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "app/AtomicFile.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFileAtomically, ReplacesContentsKeepingModeAndFollowingLinks) {
    testing::TempWorkDir dir;
    dir.WriteFile("real.ini", "old");
    fs::permissions(dir.path() / "real.ini", fs::perms(0600));
    fs::create_symlink(dir.path() / "real.ini", dir.path() / "link.ini");

    ASSERT_EQ(ReplaceFileAtomically(dir.path() / "link.ini", "new contents"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir.path() / "real.ini"), "new contents");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
    EXPECT_EQ(fs::status(dir.path() / "real.ini").permissions(), fs::perms(0600));
    EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file left";

    ASSERT_EQ(ReplaceFileAtomically("fresh.ini", "x"), std::nullopt) << "a bare name is in the working folder";
    EXPECT_EQ(ReadWholeFile(dir.path() / "fresh.ini"), "x");
}

// Root may write anywhere, so the failure comes from a file size limit: the write
// stops part way, as on a full disk.
TEST(ReplaceFileAtomically, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    testing::TempWorkDir dir;
    const std::string old = "[WindowPosition]\nTop=1\n";
    dir.WriteFile("tessaline.ini", old);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = ReplaceFileAtomically(dir.path() / "tessaline.ini", std::string(4096, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->text.find("tessaline.ini"), std::string::npos) << error->text;
    EXPECT_EQ(ReadWholeFile(dir.path() / "tessaline.ini"), old);
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "the temporary file is removed";
}

TEST(ReplaceFileAtomically, FailsWithoutTouchingAnythingWhenThePlaceIsNoFolderOrIsAFolder) {
    testing::TempWorkDir dir;
    dir.WriteFile("settings", "a file where the folder should be");
    EXPECT_TRUE(ReplaceFileAtomically(dir.path() / "settings" / "tessaline.ini", "x").has_value());
    EXPECT_EQ(ReadWholeFile(dir.path() / "settings"), "a file where the folder should be");

    fs::create_directory(dir.path() / "tessaline.ini");
    EXPECT_TRUE(ReplaceFileAtomically(dir.path() / "tessaline.ini", "x").has_value());
    EXPECT_TRUE(fs::is_directory(dir.path() / "tessaline.ini"));
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

}  // namespace
}  // namespace tessaline
