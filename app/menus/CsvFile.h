// "Save to CSV" and "Offline: Load CSV" on files; the layout is CsvWriter.h's and
// CsvReader.h's.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/MenuItemType.h"
#include "app/menus/CsvReader.h"

namespace tessaline {

inline constexpr const char* kCsvReadErrorText = "File I/O error.";
// Far beyond any saved file (every register of every device of a bus is well under
// a megabyte), and small enough that the records of a file this large fit in memory.
inline constexpr std::size_t kLargestCsvFile = std::size_t{128} << 20;

// Creates or replaces the file in one step (a failed save leaves an older file as
// it was); the system's error text on failure.
std::optional<std::string> SaveCsv(const std::string& path, const ItemList& items, std::string_view date);

// Line 1's date: the day of wall in the user's short date format (the C library's
// "%x" for LC_TIME), in the process's time zone.
std::string CsvDateText(std::chrono::system_clock::time_point wall);

// Appends the file's rows to items (which the caller has emptied). A file that
// cannot be read, is no regular file (a FIFO, a device) or is larger than
// kLargestCsvFile fails with kCsvReadErrorText; a field that cannot be converted
// fails naming its line, with the rows before it appended. progress is told how
// far the rows have been read, as ReadCsvText tells it.
CsvLoadResult LoadCsv(const std::string& path, ItemList& items, const CsvProgress& progress = {});

}  // namespace tessaline
