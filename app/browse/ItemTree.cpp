#include "app/browse/ItemTree.h"

namespace tessaline {

std::string RootLabel(const MenuItemType& item) { return item.deviceName + ":" + std::to_string(item.deviceId); }

ItemTree BuildItemTree(const ItemList& items, AccessLevel level) {
    ItemTree tree;
    if (items.empty()) return tree;
    tree.treeIndex.assign(items.size(), 0);
    tree.lastRootLabel = RootLabel(*items.front());
    tree.roots.push_back({tree.lastRootLabel, {}});
    TreeNode* lastParent = nullptr;
    // Nodes are only ever added at the end of a walk from the top, so a node's
    // absolute index is the number of nodes before it.
    std::int32_t nodes = 1;

    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemType& item = *items[i];
        if (!IsVisibleAt(item.rights, level)) continue;
        std::string label = RootLabel(item);
        if (label != tree.lastRootLabel) {
            tree.lastRootLabel = label;
            tree.roots.push_back({std::move(label), {}});
            ++nodes;
            // A header of another device is no parent for this device's members.
            lastParent = nullptr;
        }
        const bool groupMember = item.menuGroup != 0 && item.menuPos != 0;
        if (groupMember && lastParent != nullptr) {
            lastParent->children.push_back({item.name, {}});
        } else {
            auto& siblings = tree.roots.back().children;
            siblings.push_back({item.name, {}});
            if (!groupMember) lastParent = &siblings.back();
        }
        tree.treeIndex[i] = nodes++;
    }
    return tree;
}

void StoreTreeIndices(ItemList& items, const ItemTree& tree) {
    for (std::size_t i = 0; i < items.size(); ++i) items[i]->treeIndex = i < tree.treeIndex.size() ? tree.treeIndex[i] : 0;
}

}  // namespace tessaline
