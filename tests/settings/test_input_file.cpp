/*
 * Runs ReadRegularFile over a table of paths and size bounds: a regular file within the bound
 * comes back whole with no failure, and any other path yields empty bytes and a failure equal to
 * the expected message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/InputFile.h"
#include "tests/drivers/temp_work_dir.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

TEST(ReadRegularFile, TakesOnlyARegularFileWithinTheBound) {
    testing::TempWorkDir dir;
    // Five bytes, two of them outside ASCII, so the final check shows the bytes come back
    // unchanged.
    dir.WriteFile("block.bin", std::string("\xD6\x9D" "abc", 5));
    dir.WriteFile("empty.bin", "");
    fs::create_directory("folder");
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);  // nobody writes: reading it would wait for ever

    struct Case {
        const char* path;
        std::size_t bound;
        const char* failure;  // nullptr: read
    };
    const Case cases[] = {
        {"block.bin", 5, nullptr},
        {"empty.bin", 5, nullptr},
        {"block.bin", 4, "larger than 4 bytes"},
        {"folder", 5, "Is a directory"},
        {"fifo", 5, "not a regular file"},
        {"/dev/zero", 5, "not a regular file"},
        {"missing.bin", 5, "No such file or directory"},
    };
    for (const Case& c : cases) {
        const InputFileBytes read = ReadRegularFile(c.path, c.bound);
        if (c.failure == nullptr) {
            EXPECT_FALSE(read.failure) << c.path << ": " << *read.failure;
            EXPECT_EQ(read.bytes.size(), fs::file_size(c.path)) << c.path;
        } else {
            EXPECT_EQ(read.failure, c.failure) << c.path;
            EXPECT_EQ(read.bytes, "") << c.path;
        }
    }
    EXPECT_EQ(ReadRegularFile("block.bin", 5).bytes, std::string("\xD6\x9D" "abc", 5));
}

}  // namespace
}  // namespace tessaline
