/*
 * Sets up the tree view over its own DeviceTreeModel and shows the "Not connected" placeholder
 * until Show passes items. Double-clicks become nodeChosen carrying the node's absolute index.
 */
#include "app/ui/DeviceTree.h"

namespace tessaline {

DeviceTree::DeviceTree(QWidget* parent) : QTreeView(parent) {
    setObjectName(QStringLiteral("TreeViewMain"));
    setHeaderHidden(true);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    // Every row is one line of text: the view need not measure a million of them.
    setUniformRowHeights(true);
    setModel(&model_);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& node) { emit nodeChosen(AbsoluteIndex(node)); });
    ShowNotConnected();
}

void DeviceTree::ShowNotConnected() { model_.ShowPlaceholder(QStringLiteral("Not connected")); }

void DeviceTree::Clear() { model_.ShowPlaceholder(QString()); }

void DeviceTree::Show(const ItemList& items, AccessLevel level) { model_.Show(items, BuildItemTree(items, level)); }

// An index with no node does nothing. Otherwise each ancestor is expanded first, so the node is
// reachable when it is made current and scrolled into view.
void DeviceTree::SelectAbsoluteIndex(int absoluteIndex) {
    const QModelIndex node = NodeAt(absoluteIndex);
    if (!node.isValid()) return;
    for (QModelIndex parent = node.parent(); parent.isValid(); parent = parent.parent()) expand(parent);
    setCurrentIndex(node);
    scrollTo(node);
}

}  // namespace tessaline
