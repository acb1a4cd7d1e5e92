// The device tree: a view over the records of the workbench, numbered by the tree
// itself (DeviceTreeModel). It tells which node the user double-clicked by the
// node's absolute index, its position when the whole tree is walked from the top,
// the first root being 0.
#pragma once

#include <QTreeView>
#include <optional>

#include "app/ui/DeviceTreeModel.h"

namespace tessaline {

class DeviceTree : public QTreeView {
    Q_OBJECT

public:
    explicit DeviceTree(QWidget* parent = nullptr);

    // The single node "Not connected" of a workbench that has built no tree yet.
    void ShowNotConnected();
    // No nodes at all.
    void Clear();
    // The tree of items at level; items must outlive what is shown (Clear or Show
    // anew before they go). An empty list leaves no nodes.
    void Show(const ItemList& items, AccessLevel level);
    const ItemTree& Tree() const { return model_.Tree(); }

    int AbsoluteIndex(const QModelIndex& node) const { return model_.AbsoluteIndex(node); }  // -1 for none
    QModelIndex NodeAt(int absoluteIndex) const { return model_.NodeAt(absoluteIndex); }    // invalid when none
    // The position in the list of the node's item; nullopt for a device node or none.
    std::optional<std::size_t> ItemAt(const QModelIndex& node) const { return model_.ItemAt(node); }
    // Makes the node current and selected, opening its parents.
    void SelectAbsoluteIndex(int absoluteIndex);

signals:
    void nodeChosen(int absoluteIndex);

private:
    DeviceTreeModel model_;
};

}  // namespace tessaline
