/*
 * Turns a device's menu and error lists into byte blocks and reads a menu block back into entries.
 * The two builders write each record's fields in order into a payload and hand it to SealBlock.
 * MenuFromBlock skips the leading check word and lets ReadMenuRecord pull one record after another
 * through a BlockReader until one fails. Value bytes go both ways through the register-value
 * codec, so a limit's width always follows the record's type code.
 */
#include "DeviceBlocks.h"

#include <span>

#include "app/buslink/BlockCrc.h"
#include "app/menus/BlockReader.h"

namespace tessaline::bench {
namespace {

// The check word that leads every block; only its length matters here, since reading skips it
// unchecked.
constexpr std::size_t kCheckWordSize = 2;
// A record's least size: 4 head bytes, 1 byte each for u8 limits and 3 empty texts with their zero
// bytes (4 + 1 + 1 + 3 = 9).
constexpr std::size_t kShortestMenuRecord = 9;
// Highest type code, Str8; a larger one ends the list before TypeSize could index past the type
// table.
constexpr std::uint8_t kLastTypeCode = 7;

// Each text is closed by a zero byte, so an empty text still takes one byte.
void AppendText(Block& block, const std::string& text) {
    block.insert(block.end(), text.begin(), text.end());
    block.push_back(0);
}

std::string Text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// One record into entry; false when the list ends at it.
bool ReadMenuRecord(BlockReader& reader, MenuEntry& entry) {
    const auto head = reader.Bytes(4);
    // The type is checked before TypeSize is asked for a width, which needs a code of at most 7.
    if (!head || (*head)[2] > kLastTypeCode) return false;
    entry.reg = (*head)[0];
    entry.menuByte = (*head)[1];
    entry.type = static_cast<DataType>((*head)[2]);
    entry.rights = (*head)[3];
    const auto min = reader.Bytes(TypeSize(entry.type));
    const auto max = reader.Bytes(TypeSize(entry.type));
    const auto shortName = reader.Text();
    const auto printFormat = reader.Text();
    const auto name = reader.Text();
    if (!min || !max || !shortName || !printFormat || !name) return false;
    // The limits are decoded from the width read, so a record's own type decides how many bytes
    // each takes.
    entry.min = DecodeValue(entry.type, min->data(), min->size());
    entry.max = DecodeValue(entry.type, max->data(), max->size());
    // The start value is the type's zero held within the limits, e.g. u8 with min 10 and max 20
    // starts at 10, not 0.
    entry.initial = Clamp(entry.type, ZeroValue(entry.type), entry.min, entry.max);
    entry.shortName = Text(*shortName);
    entry.printFormat = Text(*printFormat);
    entry.name = Text(*name);
    return true;
}

}  // namespace

Block BuildMenuBlock(const std::vector<MenuEntry>& menu) {
    Block payload;
    for (const MenuEntry& entry : menu) {
        payload.push_back(entry.reg);
        payload.push_back(entry.menuByte);
        payload.push_back(static_cast<std::uint8_t>(entry.type));
        payload.push_back(entry.rights);
        // Eight bytes cover the widest type, str8.
        std::uint8_t bytes[8];
        // Min then max, each as many bytes as TypeSize gives for the type.
        for (const RegisterValue* limit : {&entry.min, &entry.max}) {
            const std::size_t size = EncodeValue(entry.type, *limit, bytes);
            payload.insert(payload.end(), bytes, bytes + size);
        }
        AppendText(payload, entry.shortName);
        AppendText(payload, entry.printFormat);
        AppendText(payload, entry.name);
    }
    return SealBlock(payload);
}

Block BuildErrorBlock(const std::vector<ErrorEntry>& errors) {
    Block payload;
    for (const ErrorEntry& error : errors) {
        // The mask goes low byte first.
        payload.push_back(static_cast<std::uint8_t>(error.mask & 0xFF));
        payload.push_back(static_cast<std::uint8_t>(error.mask >> 8));
        AppendText(payload, error.name);
        AppendText(payload, error.text);
    }
    return SealBlock(payload);
}

std::vector<MenuEntry> MenuFromBlock(const Block& block) {
    std::vector<MenuEntry> menu;
    // A block too short for its check word gives an empty menu.
    if (block.size() < kCheckWordSize) return menu;
    BlockReader reader(std::span<const std::uint8_t>(block).subspan(kCheckWordSize));
    MenuEntry entry;
    while (reader.Remaining() >= kShortestMenuRecord && ReadMenuRecord(reader, entry)) menu.push_back(entry);
    return menu;
}

}  // namespace tessaline::bench
