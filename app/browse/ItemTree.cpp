#include "app/browse/ItemTree.h"

#include <algorithm>

namespace tessaline {

namespace {

bool SameDevice(const MenuItemType& a, const MenuItemType& b) {
    return a.deviceId == b.deviceId && a.deviceName == b.deviceName;
}

// The last element of [first, last) whose treeIndex is at most index; last when none is.
template <typename It>
It LastAtOrBefore(It first, It last, std::int32_t index) {
    const It after = std::upper_bound(first, last, index, [](std::int32_t i, const auto& node) { return i < node.treeIndex; });
    return after == first ? last : after - 1;
}

}  // namespace

std::string RootLabel(const MenuItemType& item) { return item.deviceName + ":" + std::to_string(item.deviceId); }

ItemTree BuildItemTree(const ItemList& items, AccessLevel level) {
    ItemTree tree;
    if (items.empty()) return tree;
    tree.treeIndex.assign(items.size(), 0);
    tree.roots.push_back({0, 0, 0, 0});
    const MenuItemType* rootItem = items.front().get();
    // The branch that takes group members, on the current root only.
    bool memberParent = false;
    // Nodes are only ever added at the end of a walk from the top, so a node's
    // absolute index is the number of nodes before it.
    std::int32_t nodes = 1;

    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemType& item = *items[i];
        if (!IsVisibleAt(item.rights, level)) continue;
        const auto position = static_cast<std::uint32_t>(i);
        if (!SameDevice(item, *rootItem)) {
            rootItem = &item;
            tree.roots.push_back({position, static_cast<std::uint32_t>(tree.branches.size()), 0, nodes++});
            // A header of another device is no parent for this device's members.
            memberParent = false;
        }
        ItemTree::Root& root = tree.roots.back();
        const bool groupMember = item.menuGroup != 0 && item.menuPos != 0;
        if (groupMember && memberParent) {
            tree.members.push_back(position);
            ++tree.branches.back().memberCount;
        } else {
            tree.branches.push_back({position, static_cast<std::uint32_t>(tree.roots.size() - 1),
                                     static_cast<std::uint32_t>(tree.members.size()), 0, nodes});
            ++root.branchCount;
            memberParent = !groupMember;
        }
        tree.treeIndex[i] = nodes++;
    }
    tree.lastRootLabel = RootLabel(*rootItem);
    return tree;
}

std::optional<std::size_t> ItemTree::ItemAt(std::int32_t absoluteIndex) const {
    const auto root = LastAtOrBefore(roots.begin(), roots.end(), absoluteIndex);
    if (root == roots.end() || root->treeIndex == absoluteIndex) return std::nullopt;
    const auto first = branches.begin() + root->firstBranch;
    const auto last = first + root->branchCount;
    const auto branch = LastAtOrBefore(first, last, absoluteIndex);
    if (branch == last) return std::nullopt;
    if (branch->treeIndex == absoluteIndex) return branch->item;
    const auto member = static_cast<std::uint32_t>(absoluteIndex - branch->treeIndex - 1);
    if (member >= branch->memberCount) return std::nullopt;
    return members[branch->firstMember + member];
}

std::size_t ItemTree::BranchOfMember(std::size_t member) const {
    // Branches without members share firstMember with the next one; the last of
    // those at or before member is the one that holds it.
    const auto after = std::upper_bound(branches.begin(), branches.end(), member,
                                        [](std::size_t m, const Branch& branch) { return m < branch.firstMember; });
    return static_cast<std::size_t>(after - branches.begin()) - 1;
}

}  // namespace tessaline
