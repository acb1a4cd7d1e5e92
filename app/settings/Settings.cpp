/*
 * Loads and saves the workbench settings INI, and reads and writes the device entry in an adapter
 * driver's settings file. Loading accepts a missing or damaged file and falls back to the Settings
 * defaults value by value. Writes go through UpdateIni: reread the file, change only the named
 * entries on its lines, and replace it atomically, so entries other programs wrote survive.
 * SaveSettings leaves the password entry alone, and SaveStoredPassword writes only that entry.
 */
#include "app/settings/Settings.h"

#include <charconv>
#include <limits>

#include "app/buslink/DriverLibrary.h"
#include "app/settings/IniFile.h"
#include "drivers/common/adapter_settings.h"
#include "drivers/serial/corvane_settings.h"
#include "drivers/slcan/slcan_settings.h"
#include "drivers/socketcan/sockcan_settings.h"

namespace tessaline {

namespace {

namespace fs = std::filesystem;

// Spelled as the files of every earlier version have them, "Permisions" included.
constexpr const char* kWindowSection = "WindowPosition";
constexpr const char* kPermissionSection = "Permisions";
constexpr const char* kPermissionKey = "Current";
constexpr const char* kOptionsSection = "Options";
constexpr const char* kConnectionKey = "Connection";
constexpr const char* kLogSection = "LogToFile";
constexpr const char* kLogRateKey = "MaxRate";
constexpr const char* kPasswordSection = "Password";
constexpr const char* kPasswordKey = "Permissions";

int ReadInt(const IniFile& ini, const char* section, const char* key, int fallback) {
    const auto value = ini.Get(section, key);
    if (!value) return fallback;
    // Blanks around the number are dropped. Anything else makes the result the fallback: "12px",
    // "0x10", "+5" and 3000000000, which overflows int, all do.
    const auto first = value->find_first_not_of(" \t");
    const auto last = value->find_last_not_of(" \t");
    // A present but blank value counts as missing.
    if (first == std::string::npos) return fallback;
    int parsed = 0;
    const char* begin = value->data() + first;
    const char* end = value->data() + last + 1;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    // stop == end rejects a number followed by other text.
    return error == std::errc() && stop == end ? parsed : fallback;
}

// A value outside [low, high] is the default, as a missing one is.
int ReadInt(const IniFile& ini, const char* section, const char* key, int fallback, int low, int high) {
    const int value = ReadInt(ini, section, key, fallback);
    // Example: Current=5 in Permisions is outside [0, 2] and gives the default level.
    return value < low || value > high ? fallback : value;
}

// A missing or unreadable file parses as an empty INI, so every Get gives nullopt and every value
// its default.
IniFile ReadIni(const fs::path& file) { return IniFile(ReadWholeFile(file).value_or(std::string{})); }

template <typename Change>
std::optional<FileError> UpdateIni(const fs::path& file, Change change) {
    const auto existing = ReadWholeFile(file);
    // A file that exists but cannot be read is not replaced by one that lost its contents.
    std::error_code error;
    // A missing file is fine and gets created. exists with an error code does not throw, and an
    // error counts as missing.
    if (!existing && fs::exists(file, error)) return FileError{"Cannot read " + file.string()};
    IniFile ini(existing.value_or(std::string{}));
    change(ini);
    // Every entry the change did not touch is written back byte for byte.
    return ReplaceFileAtomically(file, ini.Text());
}

}  // namespace

Settings LoadSettings(const fs::path& file) {
    const IniFile ini = ReadIni(file);
    const Settings defaults;
    Settings settings;
    // Window values take any int here. No range is applied.
    settings.window.top = ReadInt(ini, kWindowSection, "Top", defaults.window.top);
    settings.window.left = ReadInt(ini, kWindowSection, "Left", defaults.window.left);
    settings.window.width = ReadInt(ini, kWindowSection, "Width", defaults.window.width);
    settings.window.height = ReadInt(ini, kWindowSection, "Height", defaults.window.height);
    settings.window.splitter = ReadInt(ini, kWindowSection, "Splitter", defaults.window.splitter);
    // 0 to 2 are the three AccessLevel values.
    settings.accessLevel = ReadInt(ini, kPermissionSection, kPermissionKey, defaults.accessLevel, 0, 2);
    settings.connectionType = ReadInt(ini, kOptionsSection, kConnectionKey, defaults.connectionType);
    // A type for which DriverFileName gives an empty name falls back to the default.
    if (DriverFileName(settings.connectionType).empty()) settings.connectionType = defaults.connectionType;
    settings.maxLogRate =
        ReadInt(ini, kLogSection, kLogRateKey, defaults.maxLogRate, 0, std::numeric_limits<int>::max());
    // The password is the rest of the line after '=', blanks included, compared as is.
    settings.storedPassword = ini.Get(kPasswordSection, kPasswordKey).value_or(defaults.storedPassword);
    return settings;
}

std::optional<FileError> SaveSettings(const fs::path& file, const Settings& settings) {
    // The password is not written here, so saving the window place never loses it.
    return UpdateIni(file, [&](IniFile& ini) {
        ini.Set(kWindowSection, "Top", std::to_string(settings.window.top));
        ini.Set(kWindowSection, "Left", std::to_string(settings.window.left));
        ini.Set(kWindowSection, "Width", std::to_string(settings.window.width));
        ini.Set(kWindowSection, "Height", std::to_string(settings.window.height));
        ini.Set(kWindowSection, "Splitter", std::to_string(settings.window.splitter));
        ini.Set(kPermissionSection, kPermissionKey, std::to_string(settings.accessLevel));
        ini.Set(kOptionsSection, kConnectionKey, std::to_string(settings.connectionType));
        ini.Set(kLogSection, kLogRateKey, std::to_string(settings.maxLogRate));
    });
}

std::optional<FileError> SaveStoredPassword(const fs::path& file, const std::string& password) {
    return UpdateIni(file, [&](IniFile& ini) { ini.Set(kPasswordSection, kPasswordKey, password); });
}

std::optional<AdapterDeviceFile> AdapterDeviceFileOf(int connectionType) {
    // Only these three connection types name a device in a driver file. Any other type gives
    // nullopt.
    switch (connectionType) {
        case kSerialConnection: return AdapterDeviceFile{corvane::kSettingsFile, corvane::kPortKey};
        case kSlcanConnection: return AdapterDeviceFile{slcan::kSettingsFile, slcan::kPortKey};
        case kSocketCanConnection: return AdapterDeviceFile{sockcan::kSettingsFile, sockcan::kInterfaceKey};
        default: return std::nullopt;
    }
}

std::optional<std::string> ReadAdapterDevice(const fs::path& folder, int connectionType) {
    const auto file = AdapterDeviceFileOf(connectionType);
    if (!file) return std::nullopt;
    const auto value = ReadIni(folder / file->fileName).Get(ucan::kSettingsSection, file->key);
    if (!value) return std::nullopt;
    // A value that is empty after ucan::WithoutDevicePrefix counts as unset.
    const std::string_view device = ucan::WithoutDevicePrefix(*value);
    if (device.empty()) return std::nullopt;
    return std::string(device);
}

std::optional<FileError> WriteAdapterDevice(const fs::path& folder, int connectionType, const std::string& device) {
    const auto file = AdapterDeviceFileOf(connectionType);
    // Unlike the read functions, an unknown type is reported as an error.
    if (!file) return FileError{"No settings file names the device of connection type " + std::to_string(connectionType)};
    return UpdateIni(folder / file->fileName,
                     [&](IniFile& ini) { ini.Set(ucan::kSettingsSection, file->key, device); });
}

// Builds the text WriteAdapterDevice would write, without writing it. Here an existing file that
// cannot be read is treated as empty, whereas UpdateIni refuses it.
std::optional<std::string> AdapterDeviceText(const fs::path& folder, int connectionType, const std::string& device) {
    const auto file = AdapterDeviceFileOf(connectionType);
    if (!file) return std::nullopt;
    IniFile ini = ReadIni(folder / file->fileName);
    ini.Set(ucan::kSettingsSection, file->key, device);
    return ini.Text();
}

}  // namespace tessaline
