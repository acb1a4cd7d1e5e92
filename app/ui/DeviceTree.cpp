#include "app/ui/DeviceTree.h"

#include <QHeaderView>
#include <QTreeWidgetItemIterator>

namespace tessaline {

namespace {

void AddChildren(QTreeWidgetItem* parent, const std::vector<TreeNode>& children) {
    for (const TreeNode& child : children) {
        auto* node = new QTreeWidgetItem(parent, {QString::fromStdString(child.label)});
        AddChildren(node, child.children);
    }
}

}  // namespace

DeviceTree::DeviceTree(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("TreeViewMain"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node, int) { emit nodeChosen(AbsoluteIndex(node)); });
    ShowNotConnected();
}

void DeviceTree::ShowNotConnected() {
    clear();
    addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Not connected")}));
}

void DeviceTree::Show(const ItemTree& tree) {
    clear();
    // Built whole before the view takes them: each node added to a shown tree costs a
    // model update of its own, which adds up to seconds for a large CSV file.
    QList<QTreeWidgetItem*> roots;
    roots.reserve(static_cast<qsizetype>(tree.roots.size()));
    for (const TreeNode& root : tree.roots) {
        auto* node = new QTreeWidgetItem({QString::fromStdString(root.label)});
        AddChildren(node, root.children);
        roots.append(node);
    }
    addTopLevelItems(roots);
}

int DeviceTree::AbsoluteIndex(const QTreeWidgetItem* node) const {
    if (node == nullptr) return -1;
    int index = 0;
    for (QTreeWidgetItemIterator it(const_cast<DeviceTree*>(this)); *it != nullptr; ++it, ++index) {
        if (*it == node) return index;
    }
    return -1;
}

QTreeWidgetItem* DeviceTree::NodeAt(int absoluteIndex) const {
    if (absoluteIndex < 0) return nullptr;
    QTreeWidgetItemIterator it(const_cast<DeviceTree*>(this));
    for (int index = 0; *it != nullptr && index < absoluteIndex; ++it) ++index;
    return *it;
}

void DeviceTree::SelectAbsoluteIndex(int absoluteIndex) {
    QTreeWidgetItem* node = NodeAt(absoluteIndex);
    if (node == nullptr) return;
    for (QTreeWidgetItem* parent = node->parent(); parent != nullptr; parent = parent->parent()) parent->setExpanded(true);
    setCurrentItem(node);
    scrollToItem(node);
}

}  // namespace tessaline
