// The virtual-bench program as scripts run it: the port on its first line, the
// link and CORVANE.INI, no stop at the end of standard input, a clean stop on
// SIGTERM, and a clear message for a bad bench file.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BenchTestSupport.h"
#include "PtyWorkbench.h"
#include "tests/support/TempWorkDir.h"

// Declared so that posix_spawn hands the test's own environment to the child.
extern char** environ;

namespace tessaline::bench {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Runs the bench program with standard input on /dev/null and its output and errors on pipes. A
// process file descriptor lets the test wait for it with a time-out. The destructor kills and
// reaps it if Wait never saw it exit.
class Program {
public:
    explicit Program(std::vector<std::string> args) {
        int out[2], err[2];
        // O_CLOEXEC keeps the pipe ends out of the child. The dup2 copies on descriptors 1 and 2
        // do not carry the flag, so only those copies stay open there.
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Standard input is at its end from the start; the first test checks that the program
        // keeps serving anyway.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        args.insert(args.begin(), VIRTUAL_BENCH_PROGRAM);
        std::vector<char*> argv;
        // argv points into the strings of args, which stay alive until posix_spawn returns.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, VIRTUAL_BENCH_PROGRAM, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
        // The pidfd becomes readable when the child exits, so Wait can poll it with a limit
        // instead of blocking in waitpid.
        pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }
    ~Program() {
        if (!exited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        ::close(out_);
        ::close(err_);
        if (pidFd_ >= 0) ::close(pidFd_);
    }

    // Reads fd up to a newline, or to its end, within the time-out.
    static std::string ReadLine(int fd, bool toEnd = false) {
        std::string text;
        char c;
        while (true) {
            pollfd pfd{fd, POLLIN, 0};
            // Each character may take up to 5 s to arrive; a silent pipe or end of file (read
            // returning 0) ends the text with what was gathered.
            if (::poll(&pfd, 1, 5000) <= 0) break;
            if (::read(fd, &c, 1) != 1) break;
            if (c == '\n' && !toEnd) break;
            text.push_back(c);
        }
        return text;
    }
    std::string FirstLine() const { return ReadLine(out_); }
    std::string Errors() const { return ReadLine(err_, true); }

    // The exit code, waiting at most 5 s; -1 when it did not exit normally.
    int Wait() {
        pollfd pfd{pidFd_, POLLIN, 0};
        ::poll(&pfd, 1, 5000);
        int status = 0;
        // WNOHANG after the poll returns -1 if the child has not exited within 5 s. exited_ then
        // stays false, so the destructor kills it.
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return -1;
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    int pidFd_ = -1;
    bool exited_ = false;
};

TEST(VirtualBenchProgram, ServesThePortItNamesUntilSigterm) {
    const tessaline::testing::TempWorkDir folder(tessaline::testing::TempWorkDir::Mode::Stay);
    const fs::path link = folder.path() / "port";
    Program program({"--bench", DEFAULT_BENCH_FILE, "--link", link.string(), "--write-ini", folder.path().string()});
    const std::string port = program.FirstLine();
    // rfind from position 0 tests that the line starts with the prefix.
    ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
    EXPECT_EQ(fs::read_symlink(link), port);
    std::ifstream ini(folder.path() / "CORVANE.INI");
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "[init]\nport=" + port + "\n");

    {  // standard input is /dev/null: the bench must still answer
        // The workbench closes its side of the link before SIGTERM is sent.
        PtyWorkbench workbench(link.string());
        workbench.Send(FromWorkbench(5, 0, 0x80));
        const auto name = workbench.Receive();
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(std::string(name->Data, name->Data + name->Dlc), "PUMP");
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
    // symlink_status reports a dangling link as existing, so this checks that the link itself is
    // gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the bench";
}

TEST(VirtualBenchProgram, ABadBenchFileEndsItWithTheProblemNamed) {
    const tessaline::testing::TempWorkDir folder(tessaline::testing::TempWorkDir::Mode::Stay);
    const fs::path bench = folder.path() / "bench.json";
    std::ofstream(bench) << R"({"devices": [{"address": 70, "name": "X"}]})";
    Program program({"--bench", bench.string()});
    // Address 70 lies outside 0 to 62, so the program ends with exit code 1 and names the field on
    // standard error.
    EXPECT_EQ(program.Wait(), 1);
    EXPECT_NE(program.Errors().find("devices[0].address: 70 is out of range 0 to 62"), std::string::npos);
}

TEST(VirtualBenchProgram, RefusesUnknownOptions) {
    Program program({"--colour"});
    // An unknown option ends the program with exit code 2.
    EXPECT_EQ(program.Wait(), 2);
    EXPECT_NE(program.Errors().find("unknown or incomplete option --colour"), std::string::npos);
}

}  // namespace
}  // namespace tessaline::bench
