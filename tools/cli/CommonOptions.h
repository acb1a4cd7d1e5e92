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
};

// What tessaline.ini and the adapter's settings file in folder give: the
// connection type, its port or interface, the stored access level and password
// (each its default when missing).
struct StoredDefaults {
    int connection = 0;
    std::string port;
    int level = 0;
    std::string password;
};
StoredDefaults ReadStoredDefaults(const std::filesystem::path& folder);

// The level the command runs at: the one asked for (else the stored one), granted
// only as far as the password given (else the stored one) allows.
AccessLevel GrantedLevel(const CommonOptions& options, const StoredDefaults& stored);

}  // namespace tessaline::cli
