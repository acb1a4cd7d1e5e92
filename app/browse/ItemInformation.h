// The information view of the grid: the current item's description.
#pragma once

#include <array>
#include <string>

#include "app/MenuItemType.h"

namespace tessaline {

inline constexpr std::size_t kInformationRows = 8;

struct InformationRow {
    std::string label;
    std::string value;
};

// "Parameter"/"Value" and seven rows of the item's data; only the labels without
// an item.
std::array<InformationRow, kInformationRows> InformationRows(const MenuItemType* item);

}  // namespace tessaline
