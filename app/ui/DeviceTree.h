// The device tree: shows an ItemTree and tells which node the user double-clicked,
// by the node's absolute index (its position when the whole tree is walked from the
// top, the first root being 0), the index items keep as their treeIndex.
#pragma once

#include <QTreeWidget>

#include "app/browse/ItemTree.h"

namespace tessaline {

class DeviceTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit DeviceTree(QWidget* parent = nullptr);

    // The single node "Not connected" of a workbench that has built no tree yet.
    void ShowNotConnected();
    // Replaces the nodes; an empty tree leaves none.
    void Show(const ItemTree& tree);

    int AbsoluteIndex(const QTreeWidgetItem* node) const;  // -1 for none
    QTreeWidgetItem* NodeAt(int absoluteIndex) const;      // null when there is none
    // Makes the node current and selected, opening its parents.
    void SelectAbsoluteIndex(int absoluteIndex);

signals:
    void nodeChosen(int absoluteIndex);
};

}  // namespace tessaline
