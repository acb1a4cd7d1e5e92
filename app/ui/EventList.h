// The event list: what happened, newest first, with a status ball per row. Rows come
// from AddEvent on the GUI thread (the user port brings other threads' reports there).
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/AtomicFile.h"

namespace tessaline {

class EventList : public QTreeWidget {
    Q_OBJECT

public:
    static constexpr int kMaxRows = 9999;

    // Times are shown in locale's long time format, however wide that is.
    explicit EventList(QWidget* parent = nullptr, const QLocale& locale = QLocale::system());

    // The name shown before a source number other than the workbench's own (255,
    // "User"). Until set, only the adapter (253) has a name.
    void SetSourceNames(std::function<std::string(std::uint8_t)> sourceName);

    // Status 0 success, 1 disconnected, 2 error, 3 unused grey.
    void AddEvent(std::uint8_t status, std::uint8_t source, const QString& text);

    // "Clear list".
    void ClearList();

    // The lines "Save  list" writes, newest first: time;source;message and CR LF.
    QString SavedText() const;
    std::optional<FileError> SaveTo(const std::filesystem::path& file) const;
    // "Save  list": asks for the file, then saves; a failure is shown in an error box.
    void SaveWithDialog();

private:
    QString TimeOfDay() const;
    // Widens the time column when text would not show whole.
    void FitTimeColumn(const QString& text);

    QLocale locale_;
    QString timeFormat_;
    std::function<std::string(std::uint8_t)> sourceName_;
};

}  // namespace tessaline
