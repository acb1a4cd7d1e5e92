#include "app/menus/CsvWriter.h"

#include <cstdio>

#include "app/menus/DeviceText.h"
#include "app/menus/Rights.h"
#include "app/menus/ValueText.h"

namespace tessaline {

namespace {

constexpr const char* kLineEnd = "\r\n";

std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "$%X", value);
    return text;
}

std::string LimitText(const TaggedValue& limit) {
    if (const auto* i = std::get_if<std::int64_t>(&limit)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&limit)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", *d);
        return text;
    }
    return "0";
}

// The format has no escape: a control character (a line break above all) in a
// device's text is written as a space, so every saved file loads again.
std::string Field(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    }
    return text;
}

std::string Row(const MenuItemType& item) {
    const unsigned menuByte = item.menuGroup | item.menuPos;
    std::string row =
        Field(item.deviceName) + ";" + Hex(item.deviceId) + ";" + Hex(item.regId) + ";" + Hex(menuByte) + ";";
    const std::string texts = Field(item.shortName) + ";" + Field(item.printFormat) + ";" + Field(item.name) + ";";
    if (item.regId == kGroupHeaderReg) return row + ";;;;;" + texts;
    row += std::string(DataTypeShortName(item.type)) + ";" + RightsText(item.rights);
    row += (item.rights & rights::Nonvolatile) ? ";NV;" : ";;";
    const bool hasLimits = item.type != DataType::Str8 && item.type != DataType::Menu;
    row += hasLimits ? LimitText(item.minValue) + ";" + LimitText(item.maxValue) + ";" : "0;0;";
    // A value that never arrived is left empty rather than shown as the zero it is not.
    const std::string value = item.ValueKnown() ? ValueText(item, item.Value()) : std::string();
    return row + texts + Field(value);
}

}  // namespace

std::string CsvText(const ItemList& items, std::string_view date) {
    const std::string device = items.empty() ? std::string() : Field(items.front()->deviceName);
    std::string text = "Device: " + device + "    Date: " + std::string(date) + kLineEnd;
    text += std::string(kCsvColumnHeader) + kLineEnd;
    for (const auto& item : items) text += Row(*item) + kLineEnd;
    return TextToDevice(text, std::string::npos);
}

}  // namespace tessaline
