/*
 * Opens a pseudo-terminal pair, keeping the non-blocking master and recording the slave's path.
 * Open unlocks the master, names the slave, then opens the slave once only to put its line into
 * raw mode and closes it again. Failures come back as text with the system's error message; the
 * master then stays open until Close or the destructor.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace tessaline::bench {
namespace {

// Reads errno at the call, so it must come straight after the failing call.
std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

PseudoTerminal::~PseudoTerminal() { Close(); }

void PseudoTerminal::Close() {
    if (master_ >= 0) ::close(master_);
    // Resetting to -1 lets Close run again, as from the destructor, without closing a second time.
    master_ = -1;
}

std::optional<std::string> PseudoTerminal::Open() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) return SystemError("cannot open a pseudo-terminal");
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return SystemError("cannot unlock the pseudo-terminal");
    char name[128];
    if (::ptsname_r(master_, name, sizeof name) != 0) return SystemError("cannot name the pseudo-terminal");
    slavePath_ = name;

    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return SystemError("cannot open the pseudo-terminal's slave");
    termios settings{};
    // cfmakeraw returns nothing, so the comma makes it a true step between the get and the set.
    const bool raw = ::tcgetattr(slave, &settings) == 0 && (::cfmakeraw(&settings), true) &&
                     ::tcsetattr(slave, TCSANOW, &settings) == 0;
    // errno is kept because close may overwrite it before the message is built.
    const int error = errno;
    ::close(slave);
    if (!raw) {
        errno = error;
        return SystemError("cannot make the pseudo-terminal raw");
    }
    return std::nullopt;
}

// Only the output: what a newly opened slave has already written must stay.
void PseudoTerminal::DiscardQueued() const { ::tcflush(master_, TCOFLUSH); }

}  // namespace tessaline::bench
