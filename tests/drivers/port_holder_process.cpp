/*
 * Runs the port-holder program as a child process and talks to it through two pipes: one feeds its
 * standard input, the other carries its standard output. OpenResult reads the child's "result N"
 * line to learn what its open returned. Finish closes the child's input, which tells it to let go
 * of the port and exit. It then reads the child's output until end of file, kills the child if
 * that does not come in time, and reaps it with waitpid. The destructor calls Finish, so a child
 * never outlives its holder.
 */
#include "port_holder_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace tessaline::testing {

namespace {

// Waits up to deadline for fd to become readable or hang up.
bool WaitReadable(int fd, std::chrono::steady_clock::time_point deadline) {
    // poll can return early, on EINTR or with 0, before the deadline; the remaining time is worked
    // out afresh on each pass. A hang-up also counts as readable.
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd input{fd, POLLIN, 0};
        if (poll(&input, 1, static_cast<int>(left.count())) > 0) return true;
    }
}

}  // namespace

PortHolderProcess::PortHolderProcess() {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 actions give the child its
    // standard input and output without that flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    char program[] = PORT_HOLDER_PROGRAM;
    char* argv[] = {program, nullptr};
    const int spawned = posix_spawn(&pid_, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. This way the only remaining writer of out is the child,
    // so end of file marks its exit, and the only remaining reader of in is the child.
    close(in[0]);
    close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    // pid_ of -1 marks that there is no child, which makes Finish return at once.
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + std::string(program));
    }
}

PortHolderProcess::~PortHolderProcess() {
    Finish();
    if (fromChild_ >= 0) close(fromChild_);
}

std::optional<int> PortHolderProcess::OpenResult(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    // A line can arrive in pieces, so reading goes on until a newline appears. End of file or a
    // read error before that gives nothing.
    while (line.find('\n') == std::string::npos) {
        if (!WaitReadable(fromChild_, deadline)) return std::nullopt;
        char chunk[64];
        const ssize_t n = read(fromChild_, chunk, sizeof chunk);
        if (n <= 0) return std::nullopt;
        line.append(chunk, static_cast<std::size_t>(n));
    }
    if (!line.starts_with("result ")) return std::nullopt;
    // 7 is the length of "result ".
    return std::stoi(line.substr(7));
}

bool PortHolderProcess::Finish(std::chrono::milliseconds timeout) {
    // Already finished, or never started: nothing left to do.
    if (pid_ < 0) return true;
    close(toChild_);
    toChild_ = -1;
    // The child's output ends when it exits.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool exited = false;
    // Any output left is thrown away; only a read of zero or less, meaning end of file or an
    // error, counts as exit.
    for (char ignored[64]; WaitReadable(fromChild_, deadline);) {
        if (read(fromChild_, ignored, sizeof ignored) <= 0) {
            exited = true;
            break;
        }
    }
    if (!exited) kill(pid_, SIGKILL);
    int status = 0;
    // Reaps the child whether it exited or was killed.
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // True only for a child that closed its output before the deadline and exited normally with
    // status 0.
    return exited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tessaline::testing
