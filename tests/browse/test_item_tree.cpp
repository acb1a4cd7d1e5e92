/*
 * Checks BuildItemTree, which turns a list of menu records into device roots, branches and group
 * members that an access level may see. treeIndex gives each record its node number, counted over
 * roots and items in walk order, or 0 when the record is hidden. ItemAt maps a node number back to
 * its record. Lines flattens a tree into indented text, so a whole tree compares in one
 * expectation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MakeItem.h"
#include "app/browse/ItemTree.h"

namespace tessaline {
namespace {

using testing::ItemFields;
using testing::MakeItem;

// The tree as indented lines, in walk order, its labels taken from the records.
std::vector<std::string> Lines(const ItemTree& tree, const ItemList& items) {
    // Each root owns a run of branches starting at firstBranch, and each branch owns a run of
    // members starting at firstMember; each level down adds two spaces of indent.
    std::vector<std::string> lines;
    for (const ItemTree::Root& root : tree.roots) {
        lines.push_back(RootLabel(*items[root.item]));
        for (std::uint32_t b = root.firstBranch; b < root.firstBranch + root.branchCount; ++b) {
            const ItemTree::Branch& branch = tree.branches[b];
            lines.push_back("  " + items[branch.item]->name);
            for (std::uint32_t m = branch.firstMember; m < branch.firstMember + branch.memberCount; ++m)
                lines.push_back("    " + items[tree.members[m]]->name);
        }
    }
    return lines;
}

constexpr std::uint8_t kUser = 0x0C;     // read and write at User
constexpr std::uint8_t kService = 0x03;  // at Service only
constexpr std::uint8_t kAll = 0x3F;

// Pump (12) has a plain item and group 0x10, with its header at position 0 and two members. Valve
// (3) has a group-0x20 member with no header and a Service-only plain item.
ItemList TwoDevices() {
    ItemList items;
    items.push_back(MakeItem({.name = "Speed", .rights = kAll}));
    items.push_back(MakeItem({.name = "Motor", .menuGroup = 0x10, .menuPos = 0, .rights = kAll}));
    items.push_back(MakeItem({.name = "Current", .menuGroup = 0x10, .menuPos = 1, .rights = kUser}));
    items.push_back(MakeItem({.name = "Calibration", .menuGroup = 0x10, .menuPos = 2, .rights = kService}));
    items.push_back(MakeItem({.deviceId = 3, .deviceName = "Valve   ", .name = "Position", .menuGroup = 0x20,
                              .menuPos = 1, .rights = kAll}));
    items.push_back(MakeItem({.deviceId = 3, .deviceName = "Valve   ", .name = "Limit", .rights = kService}));
    return items;
}

TEST(BuildItemTree, OneRootPerDeviceAndWhatTheLevelShowsBeneathIt) {
    ItemList items = TwoDevices();
    const ItemTree user = BuildItemTree(items, AccessLevel::User);
    // At User, Calibration and Limit are hidden. Counting roots too, Speed is node 1, Motor 2,
    // Current 3, the Valve root 4 and Position 5, which gives treeIndex {1, 2, 3, 0, 5, 0}.
    EXPECT_EQ(Lines(user, items), (std::vector<std::string>{"Pump    :12", "  Speed", "  Motor", "    Current", "Valve   :3",
                                                     "  Position"}));
    // A member whose header is on another device goes beneath its own device.
    EXPECT_EQ(user.treeIndex, (std::vector<std::int32_t>{1, 2, 3, 0, 5, 0}));
    EXPECT_EQ(user.lastRootLabel, "Valve   :3");

    const ItemTree service = BuildItemTree(items, AccessLevel::Service);
    EXPECT_EQ(Lines(service, items), (std::vector<std::string>{"Pump    :12", "  Speed", "  Motor", "    Calibration",
                                                        "Valve   :3", "  Position", "  Limit"}));
    // At Service, Current drops out and Calibration takes node 3, while Limit becomes node 6.
    EXPECT_EQ(service.treeIndex, (std::vector<std::int32_t>{1, 2, 0, 3, 5, 6}));
}

// The item behind a node, by the node's absolute index: none behind a device node
// or beyond the tree.
TEST(BuildItemTree, ItemAtFindsTheItemOfANodeAndNoneForADevice) {
    const ItemList items = TwoDevices();
    const ItemTree service = BuildItemTree(items, AccessLevel::Service);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (service.treeIndex[i] != 0) {
            EXPECT_EQ(service.ItemAt(service.treeIndex[i]), std::optional<std::size_t>(i));
        }
    }
    // The Service tree has seven nodes, 0 to 6. Nodes 0 and 4 are the device roots, and 7 and -1
    // lie outside the tree.
    EXPECT_EQ(service.ItemAt(3), std::optional<std::size_t>(3)) << "a group member";
    EXPECT_EQ(service.ItemAt(0), std::nullopt) << "the first device";
    EXPECT_EQ(service.ItemAt(4), std::nullopt) << "the second device";
    EXPECT_EQ(service.ItemAt(7), std::nullopt);
    EXPECT_EQ(service.ItemAt(-1), std::nullopt);
    // An empty list gives no nodes at all.
    EXPECT_EQ(BuildItemTree(ItemList{}, AccessLevel::User).ItemAt(1), std::nullopt);
    EXPECT_EQ(service.NodeCount(), 7U);
}

TEST(BuildItemTree, AllHiddenStillGivesTheFirstDevicesRootAndNoItemsNoTree) {
    ItemList items;
    // Rights 0x30 hide both records at User, yet the first record's device still gets a root, and
    // treeIndex holds 0 for each record.
    items.push_back(MakeItem({.name = "Secret", .rights = 0x30}));
    items.push_back(MakeItem({.name = "Hidden", .rights = 0x30}));
    const ItemTree tree = BuildItemTree(items, AccessLevel::User);
    EXPECT_EQ(Lines(tree, items), std::vector<std::string>{"Pump    :12"});
    EXPECT_EQ(tree.treeIndex, (std::vector<std::int32_t>{0, 0}));
    EXPECT_EQ(tree.lastRootLabel, "Pump    :12");

    // An empty list gives no root and an empty lastRootLabel.
    const ItemTree empty = BuildItemTree(ItemList{}, AccessLevel::Advanced);
    EXPECT_TRUE(empty.roots.empty());
    EXPECT_TRUE(empty.lastRootLabel.empty());
}

TEST(BuildItemTree, MembersFollowTheLastParentOfTheirDevice) {
    ItemList items;
    items.push_back(MakeItem({.name = "Orphan", .menuGroup = 0x30, .menuPos = 1}));  // no parent yet
    items.push_back(MakeItem({.name = "Header", .menuGroup = 0x30, .menuPos = 0}));
    items.push_back(MakeItem({.name = "Plain"}));
    // Member comes after the plain item, yet it still hangs beneath Header, the last header of
    // group 0x30 seen on this device. Orphan, which comes before any header, stays a plain branch.
    items.push_back(MakeItem({.name = "Member", .menuGroup = 0x30, .menuPos = 2}));
    const ItemTree tree = BuildItemTree(items, AccessLevel::Advanced);
    EXPECT_EQ(Lines(tree, items), (std::vector<std::string>{"Pump    :12", "  Orphan", "  Header", "  Plain", "    Member"}));
    EXPECT_EQ(tree.treeIndex, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

}  // namespace
}  // namespace tessaline
