/*
 * Builds the items the workbench would hold for a virtual bench. Each device's menu block is
 * parsed against a device table of the bench's addresses and names. Each register then gets its
 * initial value, encoded as the device would send it and decoded as the workbench does.
 * WriteBenchCatalogue saves those items with today's date through SaveCsv.
 */
#include "BenchCatalogue.h"

#include <chrono>
#include <ctime>
#include <span>

#include "DeviceBlocks.h"
#include "app/menus/CsvFile.h"
#include "app/menus/MenuParser.h"
#include "app/menus/ValueCodec.h"

namespace tessaline::bench {

namespace {

// Line 1's date, day first as the workbench's users write it.
std::string Today() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    // The eight-character format with its separators comes to ten characters, so sixteen leave
    // room for the terminator.
    std::strftime(text, sizeof text, "%d.%m.%Y", &local);
    return text;
}

}  // namespace

std::optional<ItemList> BenchItems(const BenchDescription& bench) {
    DeviceTable table;
    for (const DeviceDescription& device : bench.devices) table.push_back({device.address, device.name, 0});
    ItemList items;
    for (const DeviceDescription& device : bench.devices) {
        const std::size_t first = items.size();
        if (ParseMenuFile(BuildMenuBlock(device.menu), device.address, table, items) != MenuParseResult::Parsed ||
            items.size() - first != device.menu.size()) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < device.menu.size(); ++i) {
            const MenuEntry& entry = device.menu[i];
            if (entry.IsGroupHeader()) continue;
            // Eight bytes are taken to hold any encoded value; size says how many EncodeValue
            // used.
            std::uint8_t bytes[8]{};
            const std::size_t size = bench::EncodeValue(entry.type, entry.initial, bytes);
            MenuItemType& item = *items[first + i];
            item.SetValue(tessaline::DecodeValue(item.type, std::span(bytes, size)));
        }
    }
    return items;
}

std::optional<std::string> WriteBenchCatalogue(const BenchDescription& bench, const std::string& path) {
    const auto items = BenchItems(bench);
    if (!items) return std::string("a device's menu does not parse");
    return SaveCsv(path, *items, Today());
}

}  // namespace tessaline::bench
