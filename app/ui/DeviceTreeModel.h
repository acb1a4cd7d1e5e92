// The rows of the device tree, computed from an ItemTree and the records it points
// into: no row is stored, so a tree of a million records costs what its ItemTree
// costs. The records stay the workbench's; the model only reads their names.
#pragma once

#include <QAbstractItemModel>
#include <optional>

#include "app/browse/ItemTree.h"

namespace tessaline {

class DeviceTreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    using QAbstractItemModel::QAbstractItemModel;

    // A single row with that text and nothing behind it.
    void ShowPlaceholder(const QString& text);
    // tree's rows over items, which must outlive what is shown; an empty tree shows none.
    void Show(const ItemList& items, ItemTree tree);

    const ItemTree& Tree() const { return tree_; }
    // The position in the list of the node's item; nullopt for a device node.
    std::optional<std::size_t> ItemAt(const QModelIndex& node) const;
    // The node's absolute index, -1 for none.
    int AbsoluteIndex(const QModelIndex& node) const;
    QModelIndex NodeAt(int absoluteIndex) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& node, int role = Qt::DisplayRole) const override;

private:
    enum class Level : quintptr { Root, Branch, Member };
    static quintptr Id(Level level, std::size_t position);
    static Level LevelOf(const QModelIndex& node);
    static std::size_t PositionOf(const QModelIndex& node);
    QString Label(std::size_t item, bool root) const;

    const ItemList* items_ = nullptr;
    ItemTree tree_;
    QString placeholder_;
};

}  // namespace tessaline
