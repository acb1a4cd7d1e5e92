/*
 * Writes an adapter's settings file in one go, replacing any old one.
 */
#include "corvane_ini_file.h"

#include <fstream>

namespace corvane {

bool WriteAdapterIni(const std::filesystem::path& file, std::string_view key, std::string_view value,
                     std::string_view extraLines) {
    std::ofstream ini(file, std::ios::binary | std::ios::trunc);
    ini << "[init]\n" << key << "=" << value << "\n" << extraLines;
    ini.close();
    // Checked after close, so a failed open, a failed write or a failed final flush all give
    // false.
    return static_cast<bool>(ini);
}

}  // namespace corvane
