// The device tree as positions in the ItemList: one root per device, the registers
// that the access level shows beneath it, group members beneath their header. It
// holds no texts, only where each node's record is, so a view asks the records for
// what it shows and a million records cost a few bytes each.
//
// Nodes are numbered as the whole tree is walked from the top, the first root being
// 0: that absolute index is the tree's own, and no record keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/MenuItemType.h"
#include "app/settings/AccessLevel.h"

namespace tessaline {

struct ItemTree {
    // A device: labelled after its item (the first one the level shows, or the first
    // item of the list for the first root); its branches are contiguous.
    struct Root {
        std::uint32_t item = 0;
        std::uint32_t firstBranch = 0;
        std::uint32_t branchCount = 0;
        std::int32_t treeIndex = 0;
    };
    // A top-level register or group header of a device; its members are contiguous.
    struct Branch {
        std::uint32_t item = 0;
        std::uint32_t root = 0;
        std::uint32_t firstMember = 0;
        std::uint32_t memberCount = 0;
        std::int32_t treeIndex = 0;
    };

    std::vector<Root> roots;  // none when the item list is empty
    std::vector<Branch> branches;
    std::vector<std::uint32_t> members;  // the items of group members, branch by branch
    // Per item, in list order: the absolute index of its node, or 0 when the level
    // hides it.
    std::vector<std::int32_t> treeIndex;
    std::string lastRootLabel;  // what the label above the editor shows

    // The position in the list of the item at that node; nullopt for a device node
    // and for an index the tree does not have.
    std::optional<std::size_t> ItemAt(std::int32_t absoluteIndex) const;
    // The branch that holds member m.
    std::size_t BranchOfMember(std::size_t member) const;
    std::size_t NodeCount() const { return roots.size() + branches.size() + members.size(); }
};

// "name:id" of the item's device.
std::string RootLabel(const MenuItemType& item);

// A root for the first item's device even when the level hides that item. A group
// member goes beneath the last header or top-level item of its own device, or
// beneath the device when there is none.
ItemTree BuildItemTree(const ItemList& items, AccessLevel level);

}  // namespace tessaline
