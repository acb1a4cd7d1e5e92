#include "app/menus/CsvFile.h"

#include "app/AtomicFile.h"
#include "app/InputFile.h"
#include "app/menus/CsvWriter.h"

namespace tessaline {

std::optional<std::string> SaveCsv(const std::string& path, const ItemList& items, std::string_view date) {
    if (const auto error = ReplaceFileAtomically(path, CsvText(items, date))) return error->text;
    return std::nullopt;
}

CsvLoadResult LoadCsv(const std::string& path, ItemList& items, const CsvProgress& progress) {
    const InputFileBytes read = ReadRegularFile(path, kLargestCsvFile);
    if (read.failure) return {false, kCsvReadErrorText};
    return ReadCsvText(read.bytes, items, progress);
}

}  // namespace tessaline
