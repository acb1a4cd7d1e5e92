// Where tessaline.ini and CORVANE.INI live: beside the program when its folder is
// writable (an unpacked copy keeps its settings with it), otherwise in the user's
// configuration folder. An installed copy always uses the configuration folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessaline {

inline constexpr const char* kSettingsFileName = "tessaline.ini";
inline constexpr const char* kCorvaneFileName = "CORVANE.INI";
// Present in the program folder of an installed copy: that folder belongs to the
// package manager, even for a user who may write to it, such as root.
inline constexpr const char* kInstalledMarkerName = "installed";

struct ConfigEnvironment {
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> home;
};

// The choice itself: the program folder when writable; else $XDG_CONFIG_HOME/tessaline
// when that is an absolute path, else $HOME/.config/tessaline; the program folder
// when neither is known.
std::filesystem::path ChooseSettingsFolder(const std::filesystem::path& programFolder, bool programFolderWritable,
                                           const ConfigEnvironment& environment);

// The folder of the running program file.
std::filesystem::path ProgramFolder();

// Why no settings can be saved in folder (it is missing, no folder, or does not let
// a file be created there); nothing when it can hold them.
std::optional<std::string> SettingsFolderProblem(const std::filesystem::path& folder);

// ChooseSettingsFolder for this process and its environment, the program folder
// counting as writable only when not installed. Creates nothing: for a reader that
// takes defaults when nothing is there.
std::filesystem::path FindSettingsFolder();

// FindSettingsFolder, created when it does not exist yet.
std::filesystem::path LocateSettingsFolder();

}  // namespace tessaline
