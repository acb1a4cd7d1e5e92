/*
 * Fills the fixed table of eight rows: a header row, then the item's short name, limits, type,
 * register id, print format and permissions as text.
 */
#include "app/browse/ItemInformation.h"

#include "app/DataType.h"
#include "app/menus/Rights.h"
#include "app/menus/ValueText.h"

namespace tessaline {

std::array<InformationRow, kInformationRows> InformationRows(const MenuItemType* item) {
    std::array<InformationRow, kInformationRows> rows = {{{"Parameter", "Value"},
                                                          {"Short name", {}},
                                                          {"Minimum value", {}},
                                                          {"Maximum value", {}},
                                                          {"Type", {}},
                                                          {"RegID", {}},
                                                          {"Print format", {}},
                                                          {"Permissions", {}}}};
    // Without an item, the labels come back with empty values, so the table keeps its shape.
    if (item == nullptr) return rows;
    rows[1].value = item->shortName;
    // The limits go through ValueText, so they read the way the item's values are shown.
    rows[2].value = ValueText(*item, item->minValue);
    rows[3].value = ValueText(*item, item->maxValue);
    rows[4].value = std::string(DataTypeLongName(item->type));
    rows[5].value = std::to_string(item->regId);
    rows[6].value = item->printFormat;
    rows[7].value = RightsTextWithNv(item->rights);
    return rows;
}

}  // namespace tessaline
