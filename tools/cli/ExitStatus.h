// The exit statuses of tessaline-cli, one per kind of failure, so a script can tell
// them apart. The manual page and --help list the same table.
#pragma once

namespace tessaline::cli {

enum ExitStatus : int {
    kSuccess = 0,
    kFileError = 1,       // an output file could not be written, or the system failed otherwise
    kBadArgument = 2,     // nothing was written to any device
    kNoConnection = 3,    // the adapter could not be opened
    kNoDevice = 4,        // no device answered the scan, or not the one named
    kTimeout = 5,         // a device stopped answering: menu, register, data file
    kCheckWordError = 6,  // a data file block whose check word is wrong, or empty
    kRefused = 7,         // the device refused a data file
    kAccessLevel = 8,     // the access level does not allow the command
};

inline constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  success\n"
    "  1  an output file could not be written, or the system failed otherwise\n"
    "  2  bad argument: nothing was written to any device\n"
    "  3  no connection: the adapter could not be opened\n"
    "  4  no device: none answered the scan, or not the one named\n"
    "  5  time-out: a menu, error list, register or data file did not arrive\n"
    "  6  check-word error: a data file block fails its check or is empty\n"
    "  7  refused by the device\n"
    "  8  the access level does not allow the command\n";

}  // namespace tessaline::cli
