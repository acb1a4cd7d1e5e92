// Access levels: which registers the user sees and may write, and which tools the
// menu offers. Levels above User are unlocked by the stored password only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaline {

enum class AccessLevel : int { User = 0, Service = 1, Advanced = 2 };

// The highest level a password unlocks: exact, case-sensitive comparison.
AccessLevel MaxAccessLevel(std::string_view storedPassword);

// Which registers a level shows, and which of those it may write, by their rights byte.
bool IsVisibleAt(std::uint8_t rights, AccessLevel level);
bool IsWritableAt(std::uint8_t rights, AccessLevel level);

// The window caption that shows the level.
std::string_view AccessLevelCaption(AccessLevel level);

// What the menu offers at a level.
struct AccessMenuState {
    bool debugger = false;      // "Tools" / "Debugger"
    bool idProgrammer = false;  // "Tools" / "ID programmer"
    bool dataFiles = false;     // "Data" / "Get data file" and "Set data file"
};
AccessMenuState AccessMenuStateFor(AccessLevel level, bool connected);

// The level and the stored password of the running workbench.
class AccessControl {
public:
    explicit AccessControl(std::string storedPassword);

    AccessLevel Level() const { return level_; }
    AccessLevel MaxLevel() const { return MaxAccessLevel(storedPassword_); }
    const std::string& StoredPassword() const { return storedPassword_; }

    // The one way the level changes: the requested level, lowered to what the stored
    // password allows (and raised to User when below it). True when the level
    // changed; the window then shows the new level.
    bool RequestAccessLevel(int level);

    // A newly entered password becomes the stored one, and the current level is
    // requested again: a wrong password drops it to User. True when it changed.
    bool EnterPassword(std::string password);

private:
    AccessLevel level_ = AccessLevel::User;
    std::string storedPassword_;
};

}  // namespace tessaline
