/*
 * Maps a COM port number to a serial device path and writes CORVANE.INI naming it when the
 * directory has none.
 */
#include "ComPort.h"

#include <system_error>

#include "corvane_ini_file.h"

namespace farrowmede {

std::string ComPortDevice(int comPort) { return "/dev/ttyS" + std::to_string(comPort - 1); }

bool PrepareCorvanePort(const std::filesystem::path& directory, int comPort) {
    if (comPort < 1) return false;
    std::error_code error;
    // An error from the existence check counts as no file, so a write is tried.
    if (std::filesystem::exists(directory / "CORVANE.INI", error)) return true;
    return corvane::WriteCorvaneIni(directory, ComPortDevice(comPort));
}

}  // namespace farrowmede
