// The device tree and the information grid show what the browsing logic built.
#include <QHeaderView>
#include <QSignalSpy>
#include <QtTest>

#include "app/browse/ItemTree.h"
#include "app/ui/DeviceTree.h"
#include "app/ui/InfoGrid.h"
#include "tests/browse/MakeItem.h"

namespace tessaline {

using testing::MakeItem;

QString Text(const QModelIndex& node) { return node.data().toString(); }

class BrowseWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    // Absolute indices count every shown node, device nodes included: here 0 is the Pump device, 3
    // is Current under Motor, 4 the Valve device, and 6 is past the last node.
    void theTreeStartsNotConnectedAndShowsEveryItemAtItsTreeIndex() {
        DeviceTree tree;
        QCOMPARE(tree.objectName(), QStringLiteral("TreeViewMain"));
        QCOMPARE(tree.model()->rowCount(), 1);
        QCOMPARE(Text(tree.model()->index(0, 0)), QStringLiteral("Not connected"));
        QCOMPARE(tree.indentation(), 19);

        ItemList items;
        items.push_back(MakeItem({.name = "Speed"}));
        items.push_back(MakeItem({.name = "Motor", .menuGroup = 0x10}));
        items.push_back(MakeItem({.name = "Current", .menuGroup = 0x10, .menuPos = 1}));
        // Rights 0x30 keep this item out of the tree at User level, so its treeIndex is 0, which
        // the loop below skips.
        items.push_back(MakeItem({.name = "Hidden", .rights = 0x30}));
        items.push_back(MakeItem({.deviceId = 3, .deviceName = "Valve   ", .name = "Position"}));
        tree.Show(items, AccessLevel::User);

        // Two device nodes, since the items without a deviceId all fall under the Pump :12 device.
        QCOMPARE(tree.model()->rowCount(), 2);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::int32_t treeIndex = tree.Tree().treeIndex[i];
            if (treeIndex == 0) continue;
            const QModelIndex node = tree.NodeAt(treeIndex);
            QVERIFY(node.isValid());
            QCOMPARE(Text(node), QString::fromStdString(items[i]->name));
            QCOMPARE(tree.AbsoluteIndex(node), treeIndex);
            QCOMPARE(tree.ItemAt(node), std::optional<std::size_t>(i));
        }
        QCOMPARE(Text(tree.NodeAt(0)), QStringLiteral("Pump    :12"));
        QCOMPARE(Text(tree.NodeAt(4)), QStringLiteral("Valve   :3"));
        QCOMPARE(tree.ItemAt(tree.NodeAt(4)), std::nullopt);
        QVERIFY(!tree.NodeAt(6).isValid());
        // The rows hang as the nodes do: a member beneath its header, beneath its device.
        const QModelIndex current = tree.NodeAt(3);
        QCOMPARE(Text(current.parent()), QStringLiteral("Motor"));
        QCOMPARE(Text(current.parent().parent()), QStringLiteral("Pump    :12"));
        QCOMPARE(tree.model()->rowCount(tree.NodeAt(0)), 2);

        // An empty list leaves no rows at all, not the "Not connected" row.
        tree.Show(ItemList{}, AccessLevel::User);
        QCOMPARE(tree.model()->rowCount(), 0);
    }

    void aDoubleClickTellsTheNodesAbsoluteIndex() {
        DeviceTree tree;
        ItemList items;
        items.push_back(MakeItem({.name = "Motor", .menuGroup = 0x10}));
        items.push_back(MakeItem({.name = "Current", .menuGroup = 0x10, .menuPos = 1}));
        tree.Show(items, AccessLevel::User);
        tree.resize(233, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        // Selecting by absolute index also expands the node's parents so that it can be shown.
        tree.SelectAbsoluteIndex(2);
        QCOMPARE(Text(tree.currentIndex()), QStringLiteral("Current"));
        QVERIFY(tree.isExpanded(tree.currentIndex().parent()));

        QSignalSpy chosen(&tree, &DeviceTree::nodeChosen);
        const QRect place = tree.visualRect(tree.NodeAt(2));
        // A real double click: the first click, then the second that the system reports as double.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, place.center());
        // nodeChosen comes once, with absolute index 2, so the single click before the double
        // click adds nothing.
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toInt(), 2);
    }

    void theInformationViewShowsLabelsAndTheItemsData() {
        InfoGrid grid;
        QCOMPARE(grid.objectName(), QStringLiteral("GridInfo"));
        QCOMPARE(grid.columnCount(), 4);
        // Eight rows, and row 0 holds the column headings Parameter and Value.
        QCOMPARE(grid.rowCount() + 1, 9);
        QCOMPARE(grid.columnWidth(0), 148);
        QCOMPARE(grid.columnWidth(3), 70);
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 20);
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);

        // A stale cell written before ShowInformation must be cleared by it, even in a column the
        // information rows do not use.
        grid.SetCell(5, 3, QStringLiteral("left over from the watch view"));
        grid.setEnabled(true);
        // A null item still writes the labels, leaving the value column empty.
        grid.ShowInformation(InformationRows(nullptr));
        QCOMPARE(grid.Cell(0, 0), QStringLiteral("Parameter"));
        QCOMPARE(grid.Cell(0, 1), QStringLiteral("Value"));
        QCOMPARE(grid.Cell(7, 0), QStringLiteral("Permissions"));
        QCOMPARE(grid.Cell(7, 1), QString());
        QCOMPARE(grid.Cell(5, 3), QString());
        // Readable, as an enabled grid draws it, but nothing to select.
        QVERIFY(grid.isEnabled());
        QCOMPARE(grid.selectionMode(), QAbstractItemView::NoSelection);

        // Type, register, print format and permissions fill rows 4 to 7 of the value column.
        auto item = MakeItem({.rights = 0x4C, .printFormat = "%d rpm"});
        item->regId = 17;
        grid.ShowInformation(InformationRows(item.get()));
        QCOMPARE(grid.Cell(4, 1), QStringLiteral("unsigned 16-bit"));
        QCOMPARE(grid.Cell(5, 1), QStringLiteral("17"));
        QCOMPARE(grid.Cell(6, 1), QStringLiteral("%d rpm"));
        QCOMPARE(grid.Cell(7, 1), QStringLiteral("U,NV"));
    }
};

}  // namespace tessaline

// Creates the QApplication the widgets need and runs each private slot as one test.
QTEST_MAIN(tessaline::BrowseWidgetsTest)
#include "test_browse_widgets.moc"
