// CSV files as a user might pick them for "Offline: Load CSV": any bytes at all.
// Whatever loads is saved again and loaded again, so the writer and the value
// texts run on every odd item the reader can make.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/menus/CsvReader.h"
#include "app/menus/CsvWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tessaline;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    ItemList items;
    ReadCsvText(bytes, items);
    // Rows are the lines after the two header lines.
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    if (items.size() + 2 > std::max<std::size_t>(lines, 2)) __builtin_trap();

    // One line per item after the two header lines: no field can hold a line end.
    const std::string saved = CsvText(items, "12.12.2026");
    if (static_cast<std::size_t>(std::count(saved.begin(), saved.end(), '\n')) != items.size() + 2) __builtin_trap();

    ItemList again;
    const CsvLoadResult result = ReadCsvText(saved, again);
    if (result.ok && again.size() != items.size()) __builtin_trap();
    return 0;
}
