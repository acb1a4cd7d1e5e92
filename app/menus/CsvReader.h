// Reading a CSV file of "Save to CSV" back into items, to browse them offline.
// Each field is the text up to the next ";"; an empty one takes its column's
// default (Name "0", ID "0", Reg ID "0", Type "Menu", User rights "SrArUr", limits
// "0", Value "0" except for str8) unless it is the rest of a line that has no ";"
// left. Numbers are decimal, or hexadecimal after "$". The value is read back from
// its display text:
//
//   u16, "%.2f V", "12.34"          -> 1234      (times the scale, halves to even)
//   u16, "%04x",   "00FF"           -> 255
//   u8,  "[Very Low,Low]", "Low"    -> 1         (a name that matches exactly)
//   u8,  "[Off,On]", "Of"           -> 0         (else: commas before the first place
//                                                  the text occurs in the print format)
//   float, "%.3f", "1.500"          -> 1.5       (limits and values of floats are singles)
//   str8, "%s", "ABC"               -> "ABC"
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/MenuItemType.h"

namespace tessaline {

struct CsvLoadResult {
    bool ok = true;
    std::string error;  // for the user, when not ok
};

// Told now and then how much of the text has been read (done of total); false
// stops the reading, which then fails with an empty error.
using CsvProgress = std::function<bool(std::size_t done, std::size_t total)>;

// Appends one item per row of the file's bytes to items. A field that cannot be
// converted stops the loading at its row: the rows before it stay in items.
CsvLoadResult ReadCsvText(std::string_view bytes, ItemList& items, const CsvProgress& progress = {});

}  // namespace tessaline
