// The exit statuses of tessaline-cli, one per kind of failure, so a script can tell
// them apart. The manual page and --help list the same table.
#pragma once

namespace tessaline::cli {

enum ExitStatus : int {
    kSuccess = 0,
    kFileError = 1,       // an output file or standard output could not be written
    kBadArgument = 2,     // nothing was written to any device
    kNoConnection = 3,    // the adapter could not be opened
    kNoDevice = 4,        // no device answered the scan, or not the one named
    kTimeout = 5,         // a device stopped answering: menu, error list, register, data file
    kCheckWordError = 6,  // a menu list, error list or data file block fails its check, or is empty
    kRefused = 7,         // the device refused a data file, or kept another value than the one written
    kAccessLevel = 8,     // the access level does not allow the command
};

// A command that a signal stopped ends with 128 plus the signal's number.
inline bool IsInterruption(int status) { return status >= 128; }

inline constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  success\n"
    "  1  an output file or standard output could not be written\n"
    "  2  bad argument: nothing was written to any device\n"
    "  3  no connection: the adapter could not be opened\n"
    "  4  no device: none answered the scan, or not the one named\n"
    "  5  time-out: a menu, error list, register or data file did not arrive\n"
    "  6  check-word error: a menu list, error list or data file block fails its check\n"
    "  7  refused by the device: a data file, or a written value it did not keep\n"
    "  8  the access level does not allow the command\n"
    "  130, 143  stopped by Ctrl-C or SIGTERM, after disconnecting\n";

}  // namespace tessaline::cli
