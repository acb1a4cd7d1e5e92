// Writing an adapter driver's settings file (CORVANE.INI, SLCAN.INI, SOCKCAN.INI)
// for the programs and tests that point the driver at a device.
#pragma once

#include <filesystem>
#include <string_view>

namespace corvane {

// Writes file, replacing it: the "init" section with key=value, then extraLines
// exactly as given (each ended by its own line feed). False when the file cannot
// be written.
bool WriteAdapterIni(const std::filesystem::path& file, std::string_view key, std::string_view value,
                     std::string_view extraLines = {});

// directory/CORVANE.INI naming port.
inline bool WriteCorvaneIni(const std::filesystem::path& directory, std::string_view port,
                            std::string_view extraLines = {}) {
    return WriteAdapterIni(directory / "CORVANE.INI", "port", port, extraLines);
}

}  // namespace corvane
