// Writing CORVANE.INI, the serial driver's settings file, for the programs and
// tests that point the driver at a port.
#pragma once

#include <filesystem>
#include <string_view>

namespace corvane {

// Writes directory/CORVANE.INI, replacing it: the "init" section naming port,
// then extraLines exactly as given (each ended by its own line feed). False when
// the file cannot be written.
bool WriteCorvaneIni(const std::filesystem::path& directory, std::string_view port,
                     std::string_view extraLines = {});

}  // namespace corvane
