// Menu records as a loaded menu gives them, for the browsing tests.
#pragma once

#include <memory>
#include <string>

#include "app/MenuItemType.h"
#include "app/menus/PrintFormat.h"

namespace tessaline::testing {

// Defaults for a record. A test names only the fields it varies, using designated initializers.
// Unless overridden, the item is device 12, "Pump    " (eight characters), type U16 with limits 0
// to 1000, printed with "%d".
struct ItemFields {
    std::uint8_t deviceId = 12;
    std::string deviceName = "Pump    ";
    std::string name = "Register";
    std::uint8_t menuGroup = 0;
    std::uint8_t menuPos = 0;
    std::uint8_t rights = 0x3F;
    DataType type = DataType::U16;
    std::string printFormat = "%d";
    TaggedValue minValue = std::int64_t{0};
    TaggedValue maxValue = std::int64_t{1000};
    TaggedValue value = std::int64_t{0};
};

inline std::unique_ptr<MenuItemType> MakeItem(const ItemFields& fields) {
    auto item = std::make_unique<MenuItemType>();
    item->deviceId = fields.deviceId;
    item->deviceName = fields.deviceName;
    item->name = fields.name;
    item->menuGroup = fields.menuGroup;
    item->menuPos = fields.menuPos;
    item->rights = fields.rights;
    item->type = fields.type;
    item->printFormat = fields.printFormat;
    item->minValue = fields.minValue;
    item->maxValue = fields.maxValue;
    // The print format is parsed from the fields just copied, and only then is the value set.
    ParsePrintFormat(*item);
    item->SetValue(fields.value);
    return item;
}

}  // namespace tessaline::testing
