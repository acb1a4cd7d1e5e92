// The options every command shares, and their defaults from the workbench's
// settings files.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/settings/AccessLevel.h"

namespace tessaline::cli {

struct CommonOptions {
    int connection = 0;
    std::string port;  // empty: what the driver's settings file names, else its own default
    std::optional<int> level;
    std::optional<std::string> password;
    bool json = false;
    // Where tessaline.ini and the adapters' settings files are read; nothing is written there.
    std::filesystem::path settingsFolder;
    int maxLogRate = 0;  // records per minute of the watch log, 0 for no limit
};

// What tessaline.ini and the adapter's settings file in folder give: the
// connection type, its port or interface, the stored access level and password,
// the log rate (each its default when missing). A relative port is the folder's.
struct StoredDefaults {
    int connection = 0;
    std::string port;
    int level = 0;
    std::string password;
    int maxLogRate = 0;
};
StoredDefaults ReadStoredDefaults(const std::filesystem::path& folder);

// The level the command runs at: the one asked for (else the stored one), granted
// only as far as the password given (else the stored one) allows.
AccessLevel GrantedLevel(const CommonOptions& options, const StoredDefaults& stored);

// A path typed on the command line, made absolute against the folder the command
// was started in, before anything changes the working folder; "-" and "" stay.
std::string AbsoluteArgument(const std::string& path);

// Whether connectionType's port option names a file (a serial line) rather than a
// CAN interface or nothing.
bool PortIsPath(int connectionType);

}  // namespace tessaline::cli
