#include <gtest/gtest.h>

#include "BenchFile.h"
#include "DeviceBlocks.h"
#include "app/browse/ItemTree.h"
#include "app/menus/CsvReader.h"
#include "app/menus/CsvWriter.h"
#include "app/menus/MenuParser.h"
#include "app/menus/ValueCodec.h"
#include "app/menus/ValueText.h"

namespace tessaline::bench {
namespace {

// Every device of the default bench as the workbench loads it, each register
// holding its initial value: saved to CSV and loaded offline, it shows the same
// tree and the same values.
TEST(DefaultBenchCsv, ExportLoadsBackWithTheSameItemsAndValues) {
    const BenchFileResult bench = LoadBenchFile(DEFAULT_BENCH_FILE);
    ASSERT_TRUE(bench.bench) << bench.error;
    DeviceTable table;
    for (const DeviceDescription& device : bench.bench->devices) table.push_back({device.address, device.name, 0});

    ItemList items;
    for (const DeviceDescription& device : bench.bench->devices) {
        const std::size_t first = items.size();
        ASSERT_EQ(ParseMenuFile(BuildMenuBlock(device.menu), device.address, table, items), MenuParseResult::Parsed);
        for (std::size_t i = 0; i < device.menu.size(); ++i) {
            const MenuEntry& entry = device.menu[i];
            if (entry.IsGroupHeader()) continue;
            std::uint8_t bytes[8]{};
            const std::size_t size = bench::EncodeValue(entry.type, entry.initial, bytes);
            items[first + i]->SetValue(tessaline::DecodeValue(items[first + i]->type, std::span(bytes, size)));
        }
    }

    ItemList loaded;
    const CsvLoadResult result = ReadCsvText(CsvText(items, "12.12.2026"), loaded);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(loaded.size(), items.size());
    // Each access level shows the same registers offline. A group header's row has
    // no rights, so offline every level shows every header.
    for (const AccessLevel level : {AccessLevel::User, AccessLevel::Service, AccessLevel::Advanced}) {
        SCOPED_TRACE(static_cast<int>(level));
        const ItemTree online = BuildItemTree(items, level);
        const ItemTree offline = BuildItemTree(loaded, level);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i]->IsGroupHeader()) continue;
            EXPECT_EQ(offline.treeIndex[i] != 0, online.treeIndex[i] != 0) << items[i]->name;
        }
        EXPECT_EQ(offline.roots.size(), online.roots.size());
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItemType& saved = *items[i];
        const MenuItemType& back = *loaded[i];
        SCOPED_TRACE(saved.deviceName + " " + saved.name);
        EXPECT_EQ(back.deviceId, saved.deviceId);
        EXPECT_EQ(back.deviceName, saved.deviceName);
        EXPECT_EQ(back.regId, saved.regId);
        EXPECT_EQ(back.menuGroup, saved.menuGroup);
        EXPECT_EQ(back.menuPos, saved.menuPos);
        EXPECT_EQ(back.type, saved.type);
        // A group header's row carries no rights: it comes back readable at every level.
        EXPECT_EQ(back.rights, saved.IsGroupHeader() ? 0x2A : saved.rights);
        EXPECT_EQ(back.displayKind, saved.displayKind);
        EXPECT_EQ(back.name, saved.name);
        EXPECT_EQ(back.unit, saved.unit);
        EXPECT_EQ(ValueText(back, back.Value()), ValueText(saved, saved.Value()));
        if (saved.type != tessaline::DataType::Str8 && saved.type != tessaline::DataType::Menu) {
            EXPECT_EQ(back.Value(), saved.Value());
            EXPECT_EQ(back.minValue, saved.minValue);
            EXPECT_EQ(back.maxValue, saved.maxValue);
        }
    }
}

}  // namespace
}  // namespace tessaline::bench
