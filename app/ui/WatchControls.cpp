#include "app/ui/WatchControls.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QItemSelectionModel>

#include "app/Workbench.h"
#include "app/ui/DeviceTree.h"
#include "app/ui/InfoGrid.h"
#include "app/ui/MainMenu.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/QtText.h"

namespace tessaline {

namespace {

enum WatchColumn { kNameColumn, kValueColumn, kIdColumn, kTimeColumn };

}  // namespace

WatchControls::WatchControls(Workbench& bench, MainMenu& menu, InfoGrid* grid, DeviceTree* tree,
                             MainStatusBar* status, QWidget* dialogParent, std::function<void()> refreshGrid)
    : bench_(bench),
      menu_(menu),
      grid_(grid),
      tree_(tree),
      status_(status),
      dialogParent_(dialogParent),
      refreshGrid_(std::move(refreshGrid)),
      popup_(new QMenu(grid)) {
    popup_->setObjectName(QStringLiteral("WatchMenu"));
    popDelete_ = popup_->addAction(QStringLiteral("Delete selected"));
    popDelete_->setObjectName(QStringLiteral("PopDelete"));
    toChart_ = popup_->addAction(QStringLiteral("Selected to Chart"));
    toChart_->setObjectName(QStringLiteral("ToChart"));
    connect(popup_, &QMenu::aboutToShow, this, &WatchControls::PreparePopup);
    connect(popDelete_, &QAction::triggered, this, &WatchControls::DeleteSelected);
    connect(toChart_, &QAction::triggered, this, &WatchControls::SelectedToChart);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (Shown()) popup_->popup(grid_->viewport()->mapToGlobal(at));
    });

    // The user's choice is what "triggered" reports; "toggled" also follows the
    // window's own changes of the check mark (connecting and disconnecting).
    connect(menu_.showWatch, &QAction::triggered, this, [this](bool checked) { wanted_ = checked; });
    connect(menu_.showWatch, &QAction::toggled, this, [this](bool checked) {
        bench_.ShowWatch(checked);
        refreshGrid_();
    });
    connect(menu_.insertWatch, &QAction::triggered, this, [this] { Add(kWatchInsert); });
    connect(menu_.listenWatch, &QAction::triggered, this, [this] { Add(kWatchListen); });
    connect(menu_.pollWatch, &QAction::triggered, this, [this] { Add(kWatchPoll); });
    connect(menu_.deleteWatch, &QAction::triggered, this, &WatchControls::DeleteSelected);
    connect(menu_.logToFile, &QAction::triggered, this, &WatchControls::ToggleLog);

    monitorListener_ = bench_.OnMonitorUpdate([this] { ShowUpdate(); });
}

WatchControls::~WatchControls() { bench_.RemoveMonitorListener(monitorListener_); }

bool WatchControls::Shown() const { return menu_.showWatch->isChecked(); }

void WatchControls::ShowIfWanted() {
    if (wanted_ && !Shown()) menu_.showWatch->setChecked(true);
}

void WatchControls::DrawWatchView() {
    UpdateMenu();
    grid_->ClearCells();
    const QString headings[InfoGrid::kColumns] = {QStringLiteral("Name"), QStringLiteral("Value"),
                                                  QStringLiteral("ID"), QStringLiteral("Time")};
    for (int column = 0; column < InfoGrid::kColumns; ++column) grid_->SetCell(0, column, headings[column]);
    // The value column, wide enough for a description in the information view, gives
    // the arrival time room to be read in full and the rest to the register's ID.
    const int timeWidth = grid_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00.000 ")) + 8;
    const int valueWidth = grid_->fontMetrics().horizontalAdvance(QStringLiteral("-0000000.000")) + 8;
    const int spare = InfoGrid::kColumnWidths[kValueColumn] + InfoGrid::kColumnWidths[kIdColumn] +
                      InfoGrid::kColumnWidths[kTimeColumn] - valueWidth - timeWidth;
    if (spare > 0) {
        grid_->setColumnWidth(kValueColumn, valueWidth);
        grid_->setColumnWidth(kIdColumn, spare);
        grid_->setColumnWidth(kTimeColumn, timeWidth);
    }
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setFocusPolicy(Qt::StrongFocus);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FillRows();
}

void WatchControls::LeaveWatchView() {
    if (menu_.logToFile->isChecked()) menu_.logToFile->setChecked(false);
    bench_.StopLog();
    // Empties the watch list; the core does nothing more when it is empty already.
    bench_.ShowWatch(false);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int column = 0; column < InfoGrid::kColumns; ++column)
        grid_->setColumnWidth(column, InfoGrid::kColumnWidths[column]);
    grid_->setCurrentCell(-1, -1);
}

void WatchControls::UpdateMenu() {
    const WatchMenuState state = bench_.WatchMenu();
    menu_.ShowWatchState(state.active, state.hasEntries);
}

void WatchControls::Add(std::uint8_t mode) {
    const QModelIndexList selected = tree_->selectionModel()->selectedIndexes();
    const QModelIndex node = selected.isEmpty() ? QModelIndex() : selected.front();
    const auto position = tree_->ItemAt(node);
    MenuItemType* item = position ? bench_.Items()[*position].get() : nullptr;
    bench_.AddWatch(mode, item, node.isValid() && tree_->model()->hasChildren(node));
}

int WatchControls::SelectedRow() const {
    const int row = grid_->currentRow();
    return row >= 0 && grid_->selectionModel()->isRowSelected(row, {}) ? row + 1 : 0;
}

void WatchControls::DeleteSelected() {
    const int row = SelectedRow();
    if (row == 0) return;
    grid_->setCurrentCell(-1, -1);
    bench_.DeleteWatch(row);
}

void WatchControls::SelectedToChart() { bench_.MoveToTop(SelectedRow()); }

void WatchControls::PreparePopup() {
    const int row = SelectedRow();
    const bool onEntry = row >= 1 && static_cast<std::size_t>(row) <= bench_.WatchRows().size();
    popDelete_->setEnabled(onEntry);
    toChart_->setEnabled(onEntry && row > 1 && bench_.ChartVisible());
}

void WatchControls::ToggleLog(bool checked) {
    if (!checked) {
        bench_.StopLog();
        return;
    }
    QFileDialog dialog(dialogParent_, QStringLiteral("Save log data to file"), QString(),
                       QStringLiteral("ASC files (*.ASC)"));
    dialog.setObjectName(QStringLiteral("SaveLogDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("ASC"));
    // Cancelled, or a file that cannot be created (the core has said why): the entry
    // stays checked with nothing logged, and choosing it again unchecks it.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    bench_.StartLog(dialog.selectedFiles().front().toStdString());
}

// The core's rows, the bus load and the menu states after every change the core
// makes, and after each GUI update of the watch worker.
void WatchControls::ShowUpdate() {
    // Nothing is measured before the first connection, nor after the last.
    status_->SetLoadText(bench_.Connected() ? QtText(bench_.BusLoadText()) : QString());
    UpdateMenu();
    if (Shown()) FillRows();
}

void WatchControls::FillRows() {
    const std::vector<WatchRowView>& rows = bench_.WatchRows();
    // A highlighted row no longer names the entry it did: nothing stays selected.
    if (rowsVersion_ != bench_.WatchRowsVersion()) {
        rowsVersion_ = bench_.WatchRowsVersion();
        grid_->setCurrentCell(-1, -1);
        grid_->clearSelection();
    }
    for (int row = 1; row < InfoGrid::kRows; ++row) {
        const std::size_t at = static_cast<std::size_t>(row - 1);
        const WatchRowView empty;
        const WatchRowView& shown = at < rows.size() ? rows[at] : empty;
        grid_->SetCell(row, kNameColumn, QtText(shown.name));
        grid_->SetCell(row, kValueColumn, QtText(shown.value));
        grid_->SetCell(row, kIdColumn, QtText(shown.id));
        // The padded device name leaves little of the register's name in view.
        if (QTableWidgetItem* id = grid_->item(row - 1, kIdColumn)) id->setToolTip(QtText(shown.id));
        grid_->SetCell(row, kTimeColumn, QtText(shown.time));
    }
    // The register's short name comes last in its ID: the column grows to show it.
    if (const int needed = grid_->ContentWidth(kIdColumn); needed > grid_->columnWidth(kIdColumn))
        grid_->setColumnWidth(kIdColumn, needed);
}

}  // namespace tessaline
