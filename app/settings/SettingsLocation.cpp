#include "app/settings/SettingsLocation.h"

#include <unistd.h>

#include <cstdlib>

namespace tessaline {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

}  // namespace

fs::path ChooseSettingsFolder(const fs::path& programFolder, bool programFolderWritable,
                              const ConfigEnvironment& environment) {
    if (programFolderWritable) return programFolder;
    // A relative XDG_CONFIG_HOME is invalid and to be ignored.
    if (environment.xdgConfigHome && fs::path(*environment.xdgConfigHome).is_absolute())
        return fs::path(*environment.xdgConfigHome) / "tessaline";
    if (environment.home) return fs::path(*environment.home) / ".config" / "tessaline";
    return programFolder;
}

fs::path ProgramFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path(error) : program.parent_path();
}

fs::path FindSettingsFolder() {
    const fs::path program = ProgramFolder();
    std::error_code error;
    const bool writable = ::access(program.c_str(), W_OK) == 0 && !fs::exists(program / kInstalledMarkerName, error);
    return ChooseSettingsFolder(program, writable, {Variable("XDG_CONFIG_HOME"), Variable("HOME")});
}

fs::path LocateSettingsFolder() {
    const fs::path folder = FindSettingsFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    return folder;
}

}  // namespace tessaline
