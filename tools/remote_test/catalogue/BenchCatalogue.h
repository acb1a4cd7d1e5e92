// FARROWMEDE.CSV for a virtual bench: the "Save to CSV" export the workbench
// would write after scanning that bench and loading every device, each register
// holding its initial value.
#pragma once

#include <optional>
#include <string>

#include "BenchDescription.h"
#include "app/MenuItemType.h"

namespace tessaline::bench {

// The items of every device, in bench order, parsed from the menu blocks the
// devices hand over; nullopt when a block does not parse.
std::optional<ItemList> BenchItems(const BenchDescription& bench);

// Writes the export to path; the error text on failure.
std::optional<std::string> WriteBenchCatalogue(const BenchDescription& bench, const std::string& path);

}  // namespace tessaline::bench
