#include "CommonOptions.h"

#include "app/settings/Settings.h"
#include "app/settings/SettingsLocation.h"

namespace tessaline::cli {

StoredDefaults ReadStoredDefaults(const std::filesystem::path& folder) {
    const Settings settings = LoadSettings(folder / kSettingsFileName);
    StoredDefaults stored;
    stored.connection = settings.connectionType;
    stored.port = ReadAdapterDevice(folder, settings.connectionType).value_or(std::string{});
    stored.level = settings.accessLevel;
    stored.password = settings.storedPassword;
    return stored;
}

AccessLevel GrantedLevel(const CommonOptions& options, const StoredDefaults& stored) {
    AccessControl access(options.password.value_or(stored.password));
    access.RequestAccessLevel(options.level.value_or(stored.level));
    return access.Level();
}

}  // namespace tessaline::cli
