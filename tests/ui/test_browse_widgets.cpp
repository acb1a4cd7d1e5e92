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

class BrowseWidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void theTreeStartsNotConnectedAndShowsEveryItemAtItsTreeIndex() {
        DeviceTree tree;
        QCOMPARE(tree.objectName(), QStringLiteral("TreeViewMain"));
        QCOMPARE(tree.topLevelItemCount(), 1);
        QCOMPARE(tree.topLevelItem(0)->text(0), QStringLiteral("Not connected"));
        QCOMPARE(tree.indentation(), 19);

        ItemList items;
        items.push_back(MakeItem({.name = "Speed"}));
        items.push_back(MakeItem({.name = "Motor", .menuGroup = 0x10}));
        items.push_back(MakeItem({.name = "Current", .menuGroup = 0x10, .menuPos = 1}));
        items.push_back(MakeItem({.name = "Hidden", .rights = 0x30}));
        items.push_back(MakeItem({.deviceId = 3, .deviceName = "Valve   ", .name = "Position"}));
        const ItemTree built = BuildItemTree(items, AccessLevel::User);
        StoreTreeIndices(items, built);
        tree.Show(built);

        QCOMPARE(tree.topLevelItemCount(), 2);
        for (const auto& item : items) {
            if (item->treeIndex == 0) continue;
            QTreeWidgetItem* node = tree.NodeAt(item->treeIndex);
            QVERIFY(node != nullptr);
            QCOMPARE(node->text(0), QString::fromStdString(item->name));
            QCOMPARE(tree.AbsoluteIndex(node), item->treeIndex);
        }
        QCOMPARE(tree.NodeAt(0)->text(0), QStringLiteral("Pump    :12"));
        QCOMPARE(tree.NodeAt(4)->text(0), QStringLiteral("Valve   :3"));
        QCOMPARE(tree.NodeAt(6), nullptr);

        tree.Show(BuildItemTree(ItemList{}, AccessLevel::User));
        QCOMPARE(tree.topLevelItemCount(), 0);
    }

    void aDoubleClickTellsTheNodesAbsoluteIndex() {
        DeviceTree tree;
        ItemList items;
        items.push_back(MakeItem({.name = "Motor", .menuGroup = 0x10}));
        items.push_back(MakeItem({.name = "Current", .menuGroup = 0x10, .menuPos = 1}));
        tree.Show(BuildItemTree(items, AccessLevel::User));
        tree.resize(233, 300);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));

        tree.SelectAbsoluteIndex(2);
        QCOMPARE(tree.currentItem()->text(0), QStringLiteral("Current"));
        QVERIFY(tree.currentItem()->parent()->isExpanded());

        QSignalSpy chosen(&tree, &DeviceTree::nodeChosen);
        const QRect place = tree.visualItemRect(tree.NodeAt(2));
        // A real double click: the first click, then the second that the system reports as double.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, place.center());
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, place.center());
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen[0][0].toInt(), 2);
    }

    void theInformationViewShowsLabelsAndTheItemsData() {
        InfoGrid grid;
        QCOMPARE(grid.objectName(), QStringLiteral("GridInfo"));
        QCOMPARE(grid.columnCount(), 4);
        QCOMPARE(grid.rowCount() + 1, 9);
        QCOMPARE(grid.columnWidth(0), 148);
        QCOMPARE(grid.columnWidth(3), 70);
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 20);
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);

        grid.SetCell(5, 3, QStringLiteral("left over from the watch view"));
        grid.setEnabled(true);
        grid.ShowInformation(InformationRows(nullptr));
        QCOMPARE(grid.Cell(0, 0), QStringLiteral("Parameter"));
        QCOMPARE(grid.Cell(0, 1), QStringLiteral("Value"));
        QCOMPARE(grid.Cell(7, 0), QStringLiteral("Permissions"));
        QCOMPARE(grid.Cell(7, 1), QString());
        QCOMPARE(grid.Cell(5, 3), QString());
        // Readable, as an enabled grid draws it, but nothing to select.
        QVERIFY(grid.isEnabled());
        QCOMPARE(grid.selectionMode(), QAbstractItemView::NoSelection);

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

QTEST_MAIN(tessaline::BrowseWidgetsTest)
#include "test_browse_widgets.moc"
