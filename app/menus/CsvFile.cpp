/*
 * Wraps the CSV text functions for files: saving writes CsvText through an atomic replace, loading
 * reads a size-bounded regular file and parses it, and CsvDateText formats the first line's date.
 */
#include "app/menus/CsvFile.h"

#include <ctime>

#include "app/AtomicFile.h"
#include "app/InputFile.h"
#include "app/menus/CsvWriter.h"

namespace tessaline {

std::optional<std::string> SaveCsv(const std::string& path, const ItemList& items, std::string_view date) {
    if (const auto error = ReplaceFileAtomically(path, CsvText(items, date))) return error->text;
    return std::nullopt;
}

std::string CsvDateText(std::chrono::system_clock::time_point wall) {
    const std::time_t time = std::chrono::system_clock::to_time_t(wall);
    std::tm local{};
    // A time that cannot be converted gives an empty date instead of failing.
    if (localtime_r(&time, &local) == nullptr) return {};
    char text[64];
    // strftime returns 0 when the text does not fit the 64 bytes, giving an empty date.
    return std::strftime(text, sizeof text, "%x", &local) > 0 ? text : "";
}

CsvLoadResult LoadCsv(const std::string& path, ItemList& items, const CsvProgress& progress) {
    const InputFileBytes read = ReadRegularFile(path, kLargestCsvFile);
    if (read.failure) return {false, kCsvReadErrorText};
    return ReadCsvText(read.bytes, items, progress);
}

}  // namespace tessaline
