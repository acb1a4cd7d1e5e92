/*
 * Decides which folder holds the settings files and checks whether that folder can take them.
 * FindSettingsFolder gathers the facts of this process: the program's folder from /proc/self/exe,
 * whether that folder is writable and lacks the installed marker, and the two environment
 * variables. It hands them to ChooseSettingsFolder, which makes the choice from its arguments
 * alone. LocateSettingsFolder also creates the chosen folder and ignores any failure to do so;
 * SettingsFolderProblem then tells a caller whether a file can really be made there.
 */
#include "app/settings/SettingsLocation.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tessaline {

namespace {

namespace fs = std::filesystem;

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, so HOME="" falls through to the program folder rather than
    // giving a relative ".config/tessaline".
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
    // When the link cannot be read, the current working folder is returned instead; if that fails
    // too, the result is an empty path.
    return error ? fs::current_path(error) : program.parent_path();
}

std::optional<std::string> SettingsFolderProblem(const fs::path& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return folder.string() + ": " + (error ? error.message() : std::string("not a folder"));
    }
    // Permission bits do not tell (root, read-only mounts): a file is made and removed.
    std::string probe = (folder / ".tessaline-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    // mkstemp replaces the six X's in place, which is why probe is a mutable string; on failure
    // strerror(errno) names the cause, such as "Permission denied".
    if (fd < 0) return folder.string() + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

fs::path FindSettingsFolder() {
    const fs::path program = ProgramFolder();
    std::error_code error;
    // The error code only keeps exists from throwing: a failed check counts as no marker, and the
    // folder then counts as writable.
    const bool writable = ::access(program.c_str(), W_OK) == 0 && !fs::exists(program / kInstalledMarkerName, error);
    return ChooseSettingsFolder(program, writable, {Variable("XDG_CONFIG_HOME"), Variable("HOME")});
}

fs::path LocateSettingsFolder() {
    const fs::path folder = FindSettingsFolder();
    std::error_code error;
    // A failure is ignored here; the folder is returned either way, and SettingsFolderProblem
    // reports whether it can be used.
    fs::create_directories(folder, error);
    return folder;
}

}  // namespace tessaline
