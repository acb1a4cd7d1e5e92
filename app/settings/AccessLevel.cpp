/*
 * Derives access from two inputs: the stored password gives the highest level, and a rights byte
 * gives what each level may see and write. Each level also has its own caption and menu entries.
 * AccessControl changes its level only through RequestAccessLevel, which clamps to MaxLevel, so
 * the level never exceeds what the current password unlocks.
 */
#include "app/settings/AccessLevel.h"

#include <algorithm>

#include "app/menus/Rights.h"

namespace tessaline {

namespace {

constexpr std::string_view kServicePassword = "PRv53wd";
constexpr std::string_view kAdvancedPassword = "eBxq41u";

}  // namespace

AccessLevel MaxAccessLevel(std::string_view storedPassword) {
    // Advanced is tested first. Any text other than the two exact matches gives User.
    if (storedPassword == kAdvancedPassword) return AccessLevel::Advanced;
    if (storedPassword == kServicePassword) return AccessLevel::Service;
    return AccessLevel::User;
}

bool IsVisibleAt(std::uint8_t rights, AccessLevel level) {
    switch (level) {
        // A register shows when either its read or its write bit for the level is set, so
        // write-only rights still make it visible.
        case AccessLevel::User: return (rights & (rights::UserRead | rights::UserWrite)) != 0;
        case AccessLevel::Service: return (rights & (rights::ServiceRead | rights::ServiceWrite)) != 0;
        case AccessLevel::Advanced: return (rights & (rights::AdvancedRead | rights::AdvancedWrite)) != 0;
    }
    // Reached only for a value outside the three enumerators.
    return false;
}

bool IsWritableAt(std::uint8_t rights, AccessLevel level) {
    switch (level) {
        case AccessLevel::User: return (rights & rights::UserWrite) != 0;
        case AccessLevel::Service: return (rights & rights::ServiceWrite) != 0;
        case AccessLevel::Advanced: return (rights & rights::AdvancedWrite) != 0;
    }
    return false;
}

std::string_view AccessLevelCaption(AccessLevel level) {
    switch (level) {
        case AccessLevel::User: return "Tessaline. User mode.";
        case AccessLevel::Service: return "Tessaline. Service mode.";
        case AccessLevel::Advanced: return "Tessaline. Advanced mode.";
    }
    return "Tessaline";
}

AccessMenuState AccessMenuStateFor(AccessLevel level, bool connected) {
    const bool advanced = level == AccessLevel::Advanced;
    // Debugger and ID programmer need Advanced. The data-file entries need Service or Advanced and
    // a live connection.
    return {advanced, advanced, level != AccessLevel::User && connected};
}

AccessControl::AccessControl(std::string storedPassword) : storedPassword_(std::move(storedPassword)) {}

bool AccessControl::RequestAccessLevel(int level) {
    // A level below User read from a damaged file would have no visibility mask at all.
    const auto granted = static_cast<AccessLevel>(std::clamp(level, 0, static_cast<int>(MaxLevel())));
    // Returning false when nothing changed spares the window a redraw of the same level.
    if (granted == level_) return false;
    level_ = granted;
    return true;
}

bool AccessControl::EnterPassword(std::string password) {
    storedPassword_ = std::move(password);
    // Requesting the current level again re-clamps it against the new password. Advanced with a
    // password that now unlocks only Service becomes Service.
    return RequestAccessLevel(static_cast<int>(level_));
}

}  // namespace tessaline
