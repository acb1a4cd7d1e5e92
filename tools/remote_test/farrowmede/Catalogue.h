// The registers Farrowmede knows: the rows of FARROWMEDE.CSV, grouped by device in
// the order they come. Names are matched without the blanks a scanned device name
// is padded with, so "PUMP" finds the device the workbench saved as "PUMP    ".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/MenuItemType.h"

namespace farrowmede {

struct CatalogueDevice {
    std::string name;
    std::vector<tessaline::MenuItemType*> registers;  // menu order, no group headers
};

class Catalogue {
public:
    // FM_OK, FM_CSV_NOT_FOUND when the file is missing or cannot be read (a
    // directory of that name), or FM_CSV_WRONG when it is not a "Save to CSV"
    // export (another column header, a row that cannot be read). On failure the
    // catalogue is left empty.
    int Load(const std::string& path);
    void Clear();

    const std::vector<CatalogueDevice>& Devices() const { return devices_; }
    const CatalogueDevice* FindDevice(std::string_view name) const;
    // FM_OK with the register in found, or FM_NO_SUCH_DEVICE / FM_NO_SUCH_REGISTER.
    int Find(std::string_view device, std::string_view reg, tessaline::MenuItemType*& found) const;

private:
    tessaline::ItemList items_;
    std::vector<CatalogueDevice> devices_;
};

// name without trailing blanks.
std::string_view ShownName(std::string_view name);

}  // namespace farrowmede
