// Which serial device the serial adapter driver opens for a COM port number. The
// driver takes its port from CORVANE.INI in the current directory: a file that is
// there already is the user's (or the workbench's) choice and is used as it is;
// without one, COM port n is /dev/ttyS(n-1) and a CORVANE.INI naming it is written.
#pragma once

#include <filesystem>
#include <string>

namespace farrowmede {

// "/dev/ttyS0" for 1, "/dev/ttyS2" for 3.
std::string ComPortDevice(int comPort);

// False when comPort is below 1 or a missing CORVANE.INI cannot be written.
bool PrepareCorvanePort(const std::filesystem::path& directory, int comPort);

}  // namespace farrowmede
