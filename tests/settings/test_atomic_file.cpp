/*
 * Tests ReplaceFileAtomically and OutputFile against real files inside a temporary folder that
 * serves as the working folder. A regular file gets the new contents through a link, keeps its
 * mode and leaves no temporary file. On failure the old contents stay whole, and the error names
 * the path and the reason. FIFOs, sockets, devices and "-" for standard output are written through
 * and left in place. OutputFile keeps one file open and writes each line as it comes.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/AtomicFile.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

// Counts entries so a test can tell whether a temporary file was left behind. The iterator skips
// "." and "..".
std::size_t EntriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(ReplaceFileAtomically, ReplacesContentsKeepingModeAndFollowingLinks) {
    testing::TempWorkDir dir;
    dir.WriteFile("real.ini", "old");
    fs::permissions(dir.path() / "real.ini", fs::perms(0600));
    fs::create_symlink(dir.path() / "real.ini", dir.path() / "link.ini");

    // Writing through the link must reach real.ini, keep the link as a link and keep mode 0600.
    // Only the two names may remain afterwards.
    ASSERT_EQ(ReplaceFileAtomically(dir.path() / "link.ini", "new contents"), std::nullopt);
    EXPECT_EQ(ReadWholeFile(dir.path() / "real.ini"), "new contents");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
    EXPECT_EQ(fs::status(dir.path() / "real.ini").permissions(), fs::perms(0600));
    EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file left";

    // The bare name resolves against the working folder, which is dir.path().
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
    // Ignoring SIGXFSZ makes the write fail with an error instead of the signal ending the test
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Eight bytes lets the write start and then stop part way through the 4096.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto error = ReplaceFileAtomically(dir.path() / "tessaline.ini", std::string(4096, 'x'));
    // The limit and handler are restored before any ASSERT. An ASSERT returns early and would
    // otherwise leave them in force for the later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->text.find("tessaline.ini"), std::string::npos) << error->text;
    EXPECT_EQ(ReadWholeFile(dir.path() / "tessaline.ini"), old);
    // One entry means only the original file remains.
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "the temporary file is removed";
}

TEST(ReplaceFileAtomically, FailsWithoutTouchingAnythingWhenThePlaceIsNoFolderOrIsAFolder) {
    testing::TempWorkDir dir;
    dir.WriteFile("settings", "a file where the folder should be");
    // The parent is a regular file, so the call must fail and leave that file's contents alone.
    EXPECT_TRUE(ReplaceFileAtomically(dir.path() / "settings" / "tessaline.ini", "x").has_value());
    EXPECT_EQ(ReadWholeFile(dir.path() / "settings"), "a file where the folder should be");

    fs::create_directory(dir.path() / "tessaline.ini");
    EXPECT_TRUE(ReplaceFileAtomically(dir.path() / "tessaline.ini", "x").has_value());
    EXPECT_TRUE(fs::is_directory(dir.path() / "tessaline.ini"));
    // Two entries are the "settings" file and the folder; nothing else was made.
    EXPECT_EQ(EntriesIn(dir.path()), 2u);
}

// Everything a non-blocking descriptor holds now.
std::string Drain(int fd) {
    std::string bytes;
    char chunk[256];
    // The loop stops on 0 at end of file, or on -1 when a non-blocking descriptor has nothing more
    // now.
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(n));
    return bytes;
}

// A character device node like the system's, made in the test's folder; false
// where the user may not make one.
bool MakeCharDevice(const fs::path& path, unsigned major, unsigned minor) {
    // Making a character device needs privilege, so failure here is expected for most users.
    return ::mknod(path.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

TEST(ReplaceFileAtomically, WritesThroughFifosDevicesSocketsAndStandardOutputLeavingThemAsTheyAre) {
    testing::TempWorkDir dir;
    const fs::path fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader is opened non-blocking first, because a writer opening a FIFO with no reader
    // would block or fail.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // As /dev/stdout is: a link to what is written.
    fs::create_symlink(fifo, dir.path() / "stdout-link");
    ASSERT_EQ(ReplaceFileAtomically(dir.path() / "stdout-link", "through the link\n"), std::nullopt);
    EXPECT_EQ(Drain(reader), "through the link\n");
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "stdout-link"));
    ::close(reader);

    const fs::path socketPath = dir.path() / "socket";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    // A listening socket lets the write connect. The backlog of 1 holds the connection until
    // accept below.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(ReplaceFileAtomically(socketPath, "to the socket"), std::nullopt);
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    char got[32] = {};
    // 13 is the length of "to the socket". got is zeroed, so the string check has its terminator.
    EXPECT_EQ(::read(peer, got, sizeof got), 13);
    EXPECT_STREQ(got, "to the socket");
    EXPECT_TRUE(fs::is_socket(socketPath));
    ::close(peer);
    ::close(listener);

    int pipeEnds[2];
    ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
    const int savedOut = ::dup(STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    const auto toStandardOutput = ReplaceFileAtomically("-", "to standard output");
    ::dup2(savedOut, STDOUT_FILENO);
    ::close(savedOut);
    ::close(pipeEnds[1]);
    EXPECT_EQ(toStandardOutput, std::nullopt);
    EXPECT_EQ(Drain(pipeEnds[0]), "to standard output");
    ::close(pipeEnds[0]);
    // "-" means standard output, so no file of that name may appear.
    EXPECT_FALSE(fs::exists(dir.path() / "-"));

    // A device node of its own where this user may make one; otherwise the system's
    // through a link, which a faulty replacement could not replace without failing.
    if (!MakeCharDevice(dir.path() / "null", 1, 3)) fs::create_symlink("/dev/null", dir.path() / "null");
    ASSERT_EQ(ReplaceFileAtomically(dir.path() / "null", "gone"), std::nullopt);
    // The node must still be a character device, not replaced by a regular file.
    EXPECT_TRUE(fs::is_character_file(dir.path() / "null"));
}

// Each failure comes back at once with its reason, and nothing is made or left.
TEST(ReplaceFileAtomically, RefusesAFolderAFifoNobodyReadsAndAFullDeviceWithTheReason) {
    testing::TempWorkDir dir;
    // Nothing opens this FIFO for reading, so writing to it must be refused.
    ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    fs::create_directory(dir.path() / "folder");
    const bool devices = MakeCharDevice(dir.path() / "full", 1, 7);
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {{"folder", "Is a directory"},
                          {"fifo", "no program is reading the FIFO"},
                          {"full", "No space left on device"}};
    for (const Case& c : cases) {
        // Without a device of its own, the "full" case is skipped.
        if (std::string(c.name) == "full" && !devices) continue;
        const auto error = ReplaceFileAtomically(dir.path() / c.name, "x");
        ASSERT_TRUE(error.has_value()) << c.name;
        // The text must hold "<path>: <reason>" for each case.
        EXPECT_NE(error->text.find((dir.path() / c.name).string() + ": " + c.reason), std::string::npos) << error->text;
    }
    EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
    // Three entries if the device was made, otherwise two; none are temporary files.
    EXPECT_EQ(EntriesIn(dir.path()), devices ? 3u : 2u) << "no temporary file left";
}

// A log goes out line by line: a program reading the FIFO has each line as soon as
// it is written, and a regular file is emptied when it is opened again.
TEST(OutputFile, WritesAsItGoesAndEmptiesOnlyARegularFile) {
    testing::TempWorkDir dir;
    // The old contents are longer than the new line, so leftover bytes would show if the file were
    // not emptied.
    dir.WriteFile("run.asc", "an old log that is much longer\n");
    OutputFile log;
    ASSERT_EQ(log.Open("run.asc"), std::nullopt);
    ASSERT_EQ(log.Write("line 1\n"), std::nullopt);
    // Read while the file is still open, so the line must already be written.
    EXPECT_EQ(ReadWholeFile("run.asc"), "line 1\n");
    EXPECT_EQ(log.Close(), std::nullopt);

    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const int reader = ::open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_EQ(log.Open("fifo"), std::nullopt);
    ASSERT_EQ(log.Write("line 1\n"), std::nullopt);
    // Each line is drained right after its Write, so neither may wait for the next Write or for
    // Close.
    EXPECT_EQ(Drain(reader), "line 1\n");
    ASSERT_EQ(log.Write("line 2\n"), std::nullopt);
    EXPECT_EQ(Drain(reader), "line 2\n");
    EXPECT_EQ(log.Close(), std::nullopt);
    ::close(reader);
    // After Close, a Write returns an error instead of writing.
    EXPECT_TRUE(log.Write("late").has_value()) << "nothing is open";
}

}  // namespace
}  // namespace tessaline
