// The workbench's own settings file, tessaline.ini, and the one key of each adapter
// driver's settings file that the workbench keeps: the device it opens.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/AtomicFile.h"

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

// Every key of the file, each with its default when the file or the key is missing,
// the value is no whole number, or it is out of its range (a level other than 0 to
// 2, a connection type without a driver, a negative log rate). The window's place
// and size are checked against the screens when they are used (ScreenPlacement.h).
Settings LoadSettings(const std::filesystem::path& file);

// Writes the window placement, the access level, the connection type and the log
// rate into the file, keeping everything else it holds. The password is not written
// here: it is saved when it is entered.
std::optional<FileError> SaveSettings(const std::filesystem::path& file, const Settings& settings);

std::optional<FileError> SaveStoredPassword(const std::filesystem::path& file, const std::string& password);

// The connection types whose driver opens a device named in a settings file
// beside tessaline.ini: CORVANE.INI's and SLCAN.INI's serial port "port",
// SOCKCAN.INI's CAN network interface "interface".
inline constexpr int kSerialConnection = 2;
inline constexpr int kSlcanConnection = 3;
inline constexpr int kSocketCanConnection = 4;

struct AdapterDeviceFile {
    const char* fileName;
    std::string_view key;
};

// The file and key of connectionType; none for a type whose driver reads no file.
std::optional<AdapterDeviceFile> AdapterDeviceFileOf(int connectionType);

// The device that connectionType's file in folder names: nullopt when there is no
// such file, key or value. A leading \\.\ of older files is dropped.
std::optional<std::string> ReadAdapterDevice(const std::filesystem::path& folder, int connectionType);

// Sets the device and keeps the rest of the file (CORVANE.INI's bit rate among it).
std::optional<FileError> WriteAdapterDevice(const std::filesystem::path& folder, int connectionType,
                                            const std::string& device);

// What WriteAdapterDevice would make of connectionType's file in folder, without
// writing it: for a private copy that a driver reads once. None for a type whose
// driver reads no file.
std::optional<std::string> AdapterDeviceText(const std::filesystem::path& folder, int connectionType,
                                             const std::string& device);

}  // namespace tessaline
