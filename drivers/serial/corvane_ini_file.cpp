#include "corvane_ini_file.h"

#include <fstream>

namespace corvane {

bool WriteCorvaneIni(const std::filesystem::path& directory, std::string_view port, std::string_view extraLines) {
    std::ofstream ini(directory / "CORVANE.INI", std::ios::binary | std::ios::trunc);
    ini << "[init]\nport=" << port << "\n" << extraLines;
    ini.close();
    return static_cast<bool>(ini);
}

}  // namespace corvane
