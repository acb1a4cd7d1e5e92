// The grid beside the editor: 4 columns, a fixed row on top (row 0) and 8 rows below.
// The information view shows the current item's description in it; the watch view
// fills the same cells.
#pragma once

#include <QTableWidget>
#include <array>

#include "app/browse/ItemInformation.h"

namespace tessaline {

class InfoGrid : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int kColumns = 4;
    static constexpr int kRows = 9;  // the fixed row included
    static constexpr std::array<int, kColumns> kColumnWidths = {148, 141, 74, 70};

    explicit InfoGrid(QWidget* parent = nullptr);

    // Row 0 is the fixed row.
    void SetCell(int row, int column, const QString& text);
    QString Cell(int row, int column) const;
    void ClearCells();
    // The width a column needs to show every cell's text whole.
    int ContentWidth(int column) const { return sizeHintForColumn(column); }

    // Empties every cell, then shows the rows in the first two columns, readable
    // but read-only: nothing is selected and nothing can be.
    void ShowInformation(const std::array<InformationRow, kInformationRows>& rows);
};

}  // namespace tessaline
