/*
 * Wraps a QTableWidget so callers address the grid with row 0 as the horizontal header and rows
 * 1-8 as table rows 0-7. SetCell and Cell translate the row index, and ShowInformation clears the
 * grid, then writes label and value pairs into the first two columns.
 */
#include "app/ui/InfoGrid.h"

#include <QHeaderView>

namespace tessaline {

// kRows - 1 table rows, because row 0 lives in the horizontal header.
InfoGrid::InfoGrid(QWidget* parent) : QTableWidget(kRows - 1, kColumns, parent) {
    setObjectName(QStringLiteral("GridInfo"));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setFixedHeight(20);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int column = 0; column < kColumns; ++column) setColumnWidth(column, kColumnWidths[column]);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ClearCells();
    setSelectionMode(QAbstractItemView::NoSelection);
}

void InfoGrid::SetCell(int row, int column, const QString& text) {
    if (row == 0) {
        setHorizontalHeaderItem(column, new QTableWidgetItem(text));
        return;
    }
    QTableWidgetItem* cell = item(row - 1, column);
    // Items are created on first write, so later writes reuse the same item.
    if (cell == nullptr) setItem(row - 1, column, cell = new QTableWidgetItem);
    cell->setText(text);
}

QString InfoGrid::Cell(int row, int column) const {
    // A cell that was never set reads as an empty string.
    const QTableWidgetItem* cell = row == 0 ? horizontalHeaderItem(column) : item(row - 1, column);
    return cell == nullptr ? QString() : cell->text();
}

void InfoGrid::ClearCells() {
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) SetCell(row, column, QString());
    }
}

void InfoGrid::ShowInformation(const std::array<InformationRow, kInformationRows>& rows) {
    ClearCells();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        SetCell(static_cast<int>(row), 0, QString::fromStdString(rows[row].label));
        SetCell(static_cast<int>(row), 1, QString::fromStdString(rows[row].value));
    }
    clearSelection();
    // Clearing the current cell removes the focus frame, so no cell looks selected.
    setCurrentCell(-1, -1);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
}

}  // namespace tessaline
