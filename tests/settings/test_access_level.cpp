/*
 * Tests how AccessControl turns a stored password and a requested level into a granted level, and
 * how the caption and menus follow that level. The password fixes MaxLevel. RequestAccessLevel
 * grants the lower of the request and MaxLevel, and it returns whether the level changed.
 * EnterPassword stores the new text and recomputes MaxLevel.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/settings/AccessLevel.h"

namespace tessaline {
namespace {

// Request 1 means Service and 2 means Advanced; -1 is refused and 7 is capped at MaxLevel. A
// password unlocks only on an exact match, so a trailing space or a change of case leaves User,
// and changed is false.
TEST(AccessControl, ARequestIsGrantedOnlyAsFarAsThePasswordAllows) {
    const struct {
        std::string password;
        int requested;
        AccessLevel granted;
        bool changed;
    } cases[] = {
        {"QsDzev", 2, AccessLevel::User, false},      {"", 1, AccessLevel::User, false},
        {"PRv53wd", 2, AccessLevel::Service, true},   {"PRv53wd", 1, AccessLevel::Service, true},
        {"eBxq41u", 2, AccessLevel::Advanced, true},  {"eBxq41u", 1, AccessLevel::Service, true},
        {"eBxq41u ", 2, AccessLevel::User, false},    {"EBXQ41U", 2, AccessLevel::User, false},
        {"eBxq41u", -1, AccessLevel::User, false},    {"eBxq41u", 7, AccessLevel::Advanced, true},
    };
    for (const auto& c : cases) {
        AccessControl access(c.password);
        EXPECT_EQ(access.RequestAccessLevel(c.requested), c.changed) << c.password << " " << c.requested;
        EXPECT_EQ(access.Level(), c.granted) << c.password << " " << c.requested;
    }
}

TEST(AccessControl, AWrongPasswordDropsToUserAtOnce) {
    AccessControl access("eBxq41u");
    // Raise to Advanced first, so the drop below is a change that EnterPassword reports.
    ASSERT_TRUE(access.RequestAccessLevel(2));
    // True because the level fell from Advanced to User.
    EXPECT_TRUE(access.EnterPassword("guess"));
    EXPECT_EQ(access.Level(), AccessLevel::User);
    EXPECT_EQ(access.MaxLevel(), AccessLevel::User);
    // The wrong text is still kept as the stored password.
    EXPECT_EQ(access.StoredPassword(), "guess");

    // A right password unlocks, but the level rises only when asked for.
    EXPECT_FALSE(access.EnterPassword("PRv53wd"));
    EXPECT_EQ(access.MaxLevel(), AccessLevel::Service);
    EXPECT_EQ(access.Level(), AccessLevel::User);
}

TEST(AccessLevel, CaptionAndMenuFollowTheLevel) {
    EXPECT_EQ(AccessLevelCaption(AccessLevel::User), "Tessaline. User mode.");
    EXPECT_EQ(AccessLevelCaption(AccessLevel::Service), "Tessaline. Service mode.");
    EXPECT_EQ(AccessLevelCaption(AccessLevel::Advanced), "Tessaline. Advanced mode.");

    const struct {
        AccessLevel level;
        bool connected;
        bool tools;
        bool dataFiles;
    } cases[] = {
        {AccessLevel::User, true, false, false},      {AccessLevel::Service, true, false, true},
        {AccessLevel::Service, false, false, false},  {AccessLevel::Advanced, false, true, false},
        {AccessLevel::Advanced, true, true, true},
    };
    // The debugger and ID programmer need Advanced and do not depend on the connection. Data files
    // need a connection and a level above User.
    for (const auto& c : cases) {
        const AccessMenuState menu = AccessMenuStateFor(c.level, c.connected);
        EXPECT_EQ(menu.debugger, c.tools);
        EXPECT_EQ(menu.idProgrammer, c.tools);
        EXPECT_EQ(menu.dataFiles, c.dataFiles);
    }
}

}  // namespace
}  // namespace tessaline
