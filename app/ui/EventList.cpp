/*
 * Shows events newest first in a four-column list capped at kMaxRows. Each event is stamped with
 * the time of day in the locale's long format, with the time zone removed. Source names come from
 * a replaceable function, by default device names from a default DeviceTable, and kSourceUser is
 * shown as "User". The rows can be written to a file chosen in a dialog, as semicolon-separated
 * lines without the status icon.
 */
#include "app/ui/EventList.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>
#include <QTime>

#include "app/UserPort.h"
#include "app/menus/DeviceTable.h"
#include "app/ui/StatusIcons.h"

namespace tessaline {

namespace {

enum EventColumn { kStatusColumn, kEventTimeColumn, kSourceColumn, kMessageColumn };

constexpr int kTimeColumnWidth = 65;

// The long time format without a time zone: only the time of day shows.
QString TimeFormat(const QLocale& locale) {
    // Dropping the 't' field removes the zone: for example "h:mm:ss AP t" becomes "h:mm:ss AP "
    // and trimming leaves "h:mm:ss AP".
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

}  // namespace

EventList::EventList(QWidget* parent, const QLocale& locale)
    : QTreeWidget(parent),
      locale_(locale),
      timeFormat_(TimeFormat(locale)),
      sourceName_([](std::uint8_t source) { return DeviceName(DeviceTable{}, source); }) {
    setObjectName(QStringLiteral("ListView"));
    setHeaderLabels({QStringLiteral("OK"), QStringLiteral("Time"), QStringLiteral("Source"), QStringLiteral("Message")});
    setColumnWidth(kStatusColumn, 30);
    setColumnWidth(kEventTimeColumn, kTimeColumnWidth);
    // Wide enough for any time of the day, twelve-hour ones with their AM and PM included.
    for (const QTime widest : {QTime(10, 58, 58), QTime(22, 58, 58)}) FitTimeColumn(locale_.toString(widest, timeFormat_));
    setColumnWidth(kSourceColumn, 90);
    header()->setStretchLastSection(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);  // not reached with the Tab key
}

QString EventList::TimeOfDay() const { return locale_.toString(QTime::currentTime(), timeFormat_); }

void EventList::FitTimeColumn(const QString& text) {
    // The cell's text has a margin on either side, as the style draws it.
    const int needed = fontMetrics().horizontalAdvance(text) + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    if (needed > columnWidth(kEventTimeColumn)) setColumnWidth(kEventTimeColumn, needed);
}

void EventList::SetSourceNames(std::function<std::string(std::uint8_t)> sourceName) {
    sourceName_ = std::move(sourceName);
}

void EventList::AddEvent(std::uint8_t status, std::uint8_t source, const QString& text) {
    // The source cell is the name, a colon and the number, as in "User:" followed by kSourceUser.
    const std::string name = source == kSourceUser ? std::string("User") : sourceName_(source);
    auto* row = new QTreeWidgetItem;
    row->setIcon(kStatusColumn, StatusIcon(status));
    const QString time = TimeOfDay();
    FitTimeColumn(time);
    row->setText(kEventTimeColumn, time);
    row->setText(kSourceColumn, QString::fromStdString(name) + QLatin1Char(':') + QString::number(source));
    row->setText(kMessageColumn, text);
    // Rows are inserted at the top. Once there are more than kMaxRows, the row at kMaxRows, the
    // oldest, is taken out and deleted; taking it out hands ownership back, which is why the
    // delete is needed.
    insertTopLevelItem(0, row);
    if (topLevelItemCount() > kMaxRows) delete takeTopLevelItem(kMaxRows);
}

void EventList::ClearList() { clear(); }

// Lines come in display order, newest first, each ending in CR LF; the status icon column is left
// out.
QString EventList::SavedText() const {
    QString text;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = topLevelItem(i);
        text += row->text(kEventTimeColumn) + QLatin1Char(';') + row->text(kSourceColumn) + QLatin1Char(';') +
                row->text(kMessageColumn) + QStringLiteral("\r\n");
    }
    return text;
}

// Gives nullopt on success, or the error that ReplaceFileAtomically reports.
std::optional<FileError> EventList::SaveTo(const std::filesystem::path& file) const {
    return ReplaceFileAtomically(file, SavedText().toStdString());
}

// Cancelling writes nothing; a failed write shows the error text in a critical box.
void EventList::SaveWithDialog() {
    QFileDialog dialog(this, QStringLiteral("Save error list to file"), QString(), QStringLiteral("TXT files (*.TXT *.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("TXT"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    if (const auto error = SaveTo(dialog.selectedFiles().constFirst().toStdString()))
        QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(error->text), QMessageBox::Ok);
}

}  // namespace tessaline
