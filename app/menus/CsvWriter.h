// The CSV file of "Save to CSV": every loaded item with its limits and its value as
// the workbench shows it. Other programs read these files, so the layout is fixed:
// ISO 8859-1 text, lines ended by CR LF, fields separated by ";" with no quoting.
//
//   Device: PUMP        Date: 12.12.2026
//   Name;ID;Reg ID;Menu;Type;User rights;Nonvolatile;Min value;Max value;Short name;Print format;Name;Value
//   PUMP    ;$5;$FF;$10;;;;;;Motor;;Motor group;
//   PUMP    ;$5;$8;$11;u16;AUSr;NV;0;3000;Speed;%.2f V;Motor voltage;12.34
//
// Limits are raw: integers in decimal, floats with up to 15 significant digits.
// The value is its display text, so a scaled value is divided by its scale and an
// enumeration value is its name; a value that never arrived is empty. A text that
// holds ";" does not survive a reload.
#pragma once

#include <string>
#include <string_view>

#include "app/MenuItemType.h"

namespace tessaline {

inline constexpr const char* kCsvColumnHeader =
    "Name;ID;Reg ID;Menu;Type;User rights;Nonvolatile;Min value;Max value;Short name;Print format;Name;Value";

// The bytes of the whole file; date is the day's date as the user's system writes
// it. Line 1 names the first item's device; with no items it names none.
std::string CsvText(const ItemList& items, std::string_view date);

}  // namespace tessaline
