/*
 * Turns the workbench's stored settings into command defaults and resolves the command line
 * against them. ReadStoredDefaults gathers the connection, port, level, password and log rate from
 * the settings folder. GrantedLevel lets each given option override its stored value before the
 * access check. Paths typed by the user are made absolute here, so a later change of working
 * folder does not move them.
 */
#include "CommonOptions.h"

#include "app/OutputFile.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsLocation.h"

namespace tessaline::cli {

namespace fs = std::filesystem;

StoredDefaults ReadStoredDefaults(const fs::path& folder) {
    const Settings settings = LoadSettings(folder / kSettingsFileName);
    StoredDefaults stored;
    stored.connection = settings.connectionType;
    // A missing adapter device file leaves the port empty rather than failing.
    stored.port = ReadAdapterDevice(folder, settings.connectionType).value_or(std::string{});
    // The window reads the file with the settings folder as its working folder.
    if (!stored.port.empty() && PortIsPath(stored.connection) && fs::path(stored.port).is_relative()) {
        // Example: port ttyS0 read from folder /etc/t becomes /etc/t/ttyS0; an absolute port, or a
        // port of a connection type that takes no path, is kept as read.
        stored.port = (folder / stored.port).string();
    }
    stored.level = settings.accessLevel;
    stored.password = settings.storedPassword;
    stored.maxLogRate = settings.maxLogRate;
    return stored;
}

AccessLevel GrantedLevel(const CommonOptions& options, const StoredDefaults& stored) {
    // The password decides how far the requested level is granted, so it is given to AccessControl
    // before RequestAccessLevel.
    AccessControl access(options.password.value_or(stored.password));
    access.RequestAccessLevel(options.level.value_or(stored.level));
    return access.Level();
}

std::string AbsoluteArgument(const std::string& path) {
    if (path.empty() || path == kStandardOutputName) return path;
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // When fs::absolute reports an error, the path is returned unchanged rather than empty.
    return error ? path : absolute.string();
}

bool PortIsPath(int connectionType) {
    return connectionType == kSerialConnection || connectionType == kSlcanConnection;
}

}  // namespace tessaline::cli
