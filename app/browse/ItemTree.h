// The device tree as plain data: one root per device, the registers that the access
// level shows beneath it, group members beneath their header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/MenuItemType.h"
#include "app/settings/AccessLevel.h"

namespace tessaline {

struct TreeNode {
    std::string label;
    std::vector<TreeNode> children;
};

struct ItemTree {
    std::vector<TreeNode> roots;  // none when the item list is empty
    // Per item, in list order: the absolute index of its node when the whole tree is
    // walked from the top (the first root is 0), or 0 when the level hides it.
    std::vector<std::int32_t> treeIndex;
    std::string lastRootLabel;  // what the label above the editor shows
};

// "name:id" of the item's device.
std::string RootLabel(const MenuItemType& item);

// A root for the first item's device even when the level hides that item. A group
// member goes beneath the last header or top-level item of its own device, or
// beneath the device when there is none.
ItemTree BuildItemTree(const ItemList& items, AccessLevel level);

// Gives every item the tree index the tree has for it.
void StoreTreeIndices(ItemList& items, const ItemTree& tree);

}  // namespace tessaline
