/*
 * Answers Qt's item-model calls from the flat roots, branches and members arrays of an ItemTree.
 * Each node's internal id packs its level into the two low bits and its position in that level's
 * array into the rest. index, parent, rowCount and data decode that id. AbsoluteIndex and NodeAt
 * convert between nodes and walking order through the treeIndex kept on roots and branches. With
 * no items the model has just the placeholder row, or no row at all when the text is empty. Both
 * Show calls reset the model, so views drop every index they held.
 */
#include "app/ui/DeviceTreeModel.h"

namespace tessaline {

// For example, position 5 at level Branch (1) gives (5 << 2) | 1 = 21; LevelOf reads 21 & 3 = 1
// and PositionOf reads 21 >> 2 = 5.
quintptr DeviceTreeModel::Id(Level level, std::size_t position) {
    return (static_cast<quintptr>(position) << 2) | static_cast<quintptr>(level);
}

DeviceTreeModel::Level DeviceTreeModel::LevelOf(const QModelIndex& node) {
    return static_cast<Level>(node.internalId() & 3);
}

std::size_t DeviceTreeModel::PositionOf(const QModelIndex& node) { return static_cast<std::size_t>(node.internalId() >> 2); }

void DeviceTreeModel::ShowPlaceholder(const QString& text) {
    beginResetModel();
    items_ = nullptr;
    tree_ = {};
    placeholder_ = text;
    endResetModel();
}

void DeviceTreeModel::Show(const ItemList& items, ItemTree tree) {
    beginResetModel();
    items_ = &items;
    tree_ = std::move(tree);
    placeholder_.clear();
    endResetModel();
}

std::optional<std::size_t> DeviceTreeModel::ItemAt(const QModelIndex& node) const {
    if (!node.isValid() || items_ == nullptr) return std::nullopt;
    switch (LevelOf(node)) {
        case Level::Root: return std::nullopt;
        case Level::Branch: return tree_.branches[PositionOf(node)].item;
        case Level::Member: return tree_.members[PositionOf(node)];
    }
    return std::nullopt;
}

int DeviceTreeModel::AbsoluteIndex(const QModelIndex& node) const {
    if (!node.isValid()) return -1;
    // The placeholder is the only row and counts as index 0.
    if (items_ == nullptr) return 0;  // the placeholder
    const std::size_t position = PositionOf(node);
    switch (LevelOf(node)) {
        case Level::Root: return tree_.roots[position].treeIndex;
        case Level::Branch: return tree_.branches[position].treeIndex;
        // Members come right after their branch in walking order. With a branch at treeIndex 40
        // whose first member sits at 5, the member at position 7 gives 40 + 1 + 2 = 43.
        case Level::Member: {
            const ItemTree::Branch& branch = tree_.branches[tree_.BranchOfMember(position)];
            return branch.treeIndex + 1 + static_cast<int>(position - branch.firstMember);
        }
    }
    return -1;
}

// The search depends on roots being in rising treeIndex. A root is skipped while the next one
// starts at or before the index, so the search settles on the last root at or before it, then
// tries that root, its branches and each branch's members. For example, with roots at 0 and 50 and
// index 43, root 0 is chosen; a branch at 40 with 5 members then gives its member 2. An index
// beyond that root's last node gives an invalid index.
QModelIndex DeviceTreeModel::NodeAt(int absoluteIndex) const {
    if (absoluteIndex < 0) return {};
    if (items_ == nullptr) return absoluteIndex == 0 ? index(0, 0) : QModelIndex();
    for (std::size_t r = 0; r < tree_.roots.size(); ++r) {
        const ItemTree::Root& root = tree_.roots[r];
        const bool last = r + 1 == tree_.roots.size();
        if (!last && tree_.roots[r + 1].treeIndex <= absoluteIndex) continue;
        if (root.treeIndex == absoluteIndex) return createIndex(static_cast<int>(r), 0, Id(Level::Root, r));
        for (std::uint32_t b = 0; b < root.branchCount; ++b) {
            const std::size_t position = root.firstBranch + b;
            const ItemTree::Branch& branch = tree_.branches[position];
            if (branch.treeIndex == absoluteIndex) return createIndex(static_cast<int>(b), 0, Id(Level::Branch, position));
            const auto member = static_cast<std::int64_t>(absoluteIndex) - branch.treeIndex - 1;
            if (member >= 0 && member < branch.memberCount)
                return createIndex(static_cast<int>(member), 0, Id(Level::Member, branch.firstMember + member));
        }
        return {};
    }
    return {};
}

QModelIndex DeviceTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Rows past rowCount give an invalid index. The placeholder row gets a Root id of 0, which
    // data never decodes because items_ is null.
    if (row < 0 || column != 0 || row >= rowCount(parent)) return {};
    const auto at = static_cast<std::size_t>(row);
    if (!parent.isValid()) return createIndex(row, 0, Id(Level::Root, at));
    const std::size_t position = PositionOf(parent);
    // A child id stores its position in the whole branches or members array, firstBranch or
    // firstMember plus the row, so later calls reach the entry directly.
    if (LevelOf(parent) == Level::Root) return createIndex(row, 0, Id(Level::Branch, tree_.roots[position].firstBranch + at));
    return createIndex(row, 0, Id(Level::Member, tree_.branches[position].firstMember + at));
}

// A branch's parent row is its root's position, since roots are rows 0, 1 and so on in order. A
// member's parent row is its branch's position minus the firstBranch of that branch's root.
QModelIndex DeviceTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || items_ == nullptr) return {};
    const std::size_t position = PositionOf(child);
    switch (LevelOf(child)) {
        case Level::Root: return {};
        case Level::Branch: {
            const std::uint32_t root = tree_.branches[position].root;
            return createIndex(static_cast<int>(root), 0, Id(Level::Root, root));
        }
        case Level::Member: {
            const std::size_t branch = tree_.BranchOfMember(position);
            const std::uint32_t first = tree_.roots[tree_.branches[branch].root].firstBranch;
            return createIndex(static_cast<int>(branch - first), 0, Id(Level::Branch, branch));
        }
    }
    return {};
}

int DeviceTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        // After Clear the placeholder text is empty, which gives no rows.
        if (items_ == nullptr) return placeholder_.isEmpty() ? 0 : 1;
        return static_cast<int>(tree_.roots.size());
    }
    if (parent.column() != 0 || items_ == nullptr) return 0;
    switch (LevelOf(parent)) {
        case Level::Root: return static_cast<int>(tree_.roots[PositionOf(parent)].branchCount);
        case Level::Branch: return static_cast<int>(tree_.branches[PositionOf(parent)].memberCount);
        case Level::Member: return 0;
    }
    return 0;
}

int DeviceTreeModel::columnCount(const QModelIndex&) const { return 1; }

// Root rows are labelled by RootLabel, all other rows by the record's name.
QString DeviceTreeModel::Label(std::size_t item, bool root) const {
    // The workbench may have let go of records before the tree is shown anew.
    if (item >= items_->size()) return {};
    const MenuItemType& record = *(*items_)[item];
    return QString::fromStdString(root ? RootLabel(record) : record.name.str());
}

QVariant DeviceTreeModel::data(const QModelIndex& node, int role) const {
    if (!node.isValid() || role != Qt::DisplayRole) return {};
    if (items_ == nullptr) return placeholder_;
    const std::size_t position = PositionOf(node);
    switch (LevelOf(node)) {
        case Level::Root: return Label(tree_.roots[position].item, true);
        case Level::Branch: return Label(tree_.branches[position].item, false);
        case Level::Member: return Label(tree_.members[position], false);
    }
    return {};
}

}  // namespace tessaline
