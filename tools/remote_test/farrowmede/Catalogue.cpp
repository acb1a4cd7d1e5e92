/*
 * Load reads FARROWMEDE.CSV whole, requires the column header on its second line, and reads the
 * rows into items_. It then groups them into devices_ by device name without trailing blanks, in
 * order of first appearance. Each device keeps pointers into items_ for the rows that are neither
 * group headers nor of type Menu. FindDevice and Find look devices up by that trimmed name and
 * registers by exact name.
 */
#include "Catalogue.h"

#include <optional>

#include "app/AtomicFile.h"
#include "app/menus/CsvReader.h"
#include "app/menus/CsvWriter.h"
#include "farrowmede.h"

namespace farrowmede {

using tessaline::MenuItemType;

namespace {

// The second line of the file, without its line end.
std::string_view SecondLine(std::string_view text) {
    const std::size_t first = text.find('\n');
    if (first == std::string_view::npos) return {};
    std::string_view rest = text.substr(first + 1);
    rest = rest.substr(0, rest.find('\n'));
    // Files with CRLF line ends would otherwise never match the header.
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    return rest;
}

bool IsRegister(const MenuItemType& item) {
    return !item.IsGroupHeader() && item.type != tessaline::DataType::Menu;
}

}  // namespace

std::string_view ShownName(std::string_view name) {
    const std::size_t end = name.find_last_not_of(' ');
    // "PUMP    " gives "PUMP"; an empty or all-blank name gives an empty view.
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

void Catalogue::Clear() {
    devices_.clear();
    items_.clear();
}

int Catalogue::Load(const std::string& path) {
    Clear();
    const std::optional<std::string> text = tessaline::ReadWholeFile(path);
    if (!text) return FM_CSV_NOT_FOUND;
    if (SecondLine(*text) != tessaline::kCsvColumnHeader) return FM_CSV_WRONG;
    if (!tessaline::ReadCsvText(*text, items_).ok) {
        // Rows read before the failure are dropped, so a failed load leaves the catalogue empty.
        Clear();
        return FM_CSV_WRONG;
    }
    for (const auto& item : items_) {
        const std::string_view device = ShownName(item->deviceName);
        // The linear search keeps file order. A device name that comes back later joins its first
        // group.
        auto it = devices_.begin();
        while (it != devices_.end() && it->name != device) ++it;
        if (it == devices_.end()) it = devices_.insert(devices_.end(), CatalogueDevice{std::string(device), {}});
        // The pointers stay valid until the next Clear or Load, since items_ is not changed in
        // between.
        if (IsRegister(*item)) it->registers.push_back(item.get());
    }
    return FM_OK;
}

const CatalogueDevice* Catalogue::FindDevice(std::string_view name) const {
    const std::string_view wanted = ShownName(name);
    for (const CatalogueDevice& device : devices_) {
        if (device.name == wanted) return &device;
    }
    return nullptr;
}

int Catalogue::Find(std::string_view device, std::string_view reg, MenuItemType*& found) const {
    const CatalogueDevice* owner = FindDevice(device);
    if (owner == nullptr) return FM_NO_SUCH_DEVICE;
    for (MenuItemType* item : owner->registers) {
        // Register names match exactly, with no trimming and no folding of case.
        if (item->name == reg) {
            found = item;
            return FM_OK;
        }
    }
    return FM_NO_SUCH_REGISTER;
}

}  // namespace farrowmede
