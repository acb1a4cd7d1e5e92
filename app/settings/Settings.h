// The workbench's own settings file, tessaline.ini, and the one key of CORVANE.INI
// that the workbench keeps.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/settings/AtomicFile.h"

namespace tessaline {

inline constexpr const char* kDefaultPassword = "QsDzev";

struct WindowPlacement {
    int top = 150;
    int left = 150;
    int width = 674;
    int height = 391;
    int splitter = 291;  // top edge of the event list within the window
    bool operator==(const WindowPlacement&) const = default;
};

struct Settings {
    WindowPlacement window;
    int accessLevel = 0;  // as stored: granted only as far as the password allows
    int connectionType = 0;
    int maxLogRate = 0;
    std::string storedPassword = kDefaultPassword;
    bool operator==(const Settings&) const = default;
};

// Every key of the file, each with its default when the file or the key is missing
// or the value is no whole number.
Settings LoadSettings(const std::filesystem::path& file);

// Writes the window placement, the access level, the connection type and the log
// rate into the file, keeping everything else it holds. The password is not written
// here: it is saved when it is entered.
std::optional<FileError> SaveSettings(const std::filesystem::path& file, const Settings& settings);

std::optional<FileError> SaveStoredPassword(const std::filesystem::path& file, const std::string& password);

// CORVANE.INI's port: nullopt when the file, the key or a value is missing. A
// leading \\.\ of older files is dropped.
std::optional<std::string> ReadCorvanePort(const std::filesystem::path& corvaneIni);

// Sets the port and keeps the rest of the file (the bit rate among it).
std::optional<FileError> WriteCorvanePort(const std::filesystem::path& corvaneIni, const std::string& port);

}  // namespace tessaline
