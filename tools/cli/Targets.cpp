#include "Targets.h"

#include <algorithm>
#include <charconv>

#include "app/menus/TextCharacters.h"

namespace tessaline::cli {

std::optional<unsigned> ParseDecimal(std::string_view text, unsigned max) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max) return std::nullopt;
    return value;
}

std::optional<DeviceArg> ParseDeviceArg(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const auto id = ParseDecimal(text, 63);
        if (!id) return std::nullopt;
        return DeviceArg{static_cast<std::uint8_t>(*id), {}};
    }
    const std::string name = TrimmedName(std::string(text));
    if (name.empty() || CharacterCount(name) > 8) return std::nullopt;
    return DeviceArg{std::nullopt, name};
}

std::optional<RegisterArg> ParseRegisterArg(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const auto number = ParseDecimal(text, 127);
        if (!number) return std::nullopt;
        return RegisterArg{static_cast<std::uint8_t>(*number), {}};
    }
    if (text.empty()) return std::nullopt;
    return RegisterArg{std::nullopt, std::string(text)};
}

const DeviceEntry* FindDevice(const DeviceTable& devices, const DeviceArg& arg) {
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const DeviceEntry& e) {
        return arg.id ? e.id == *arg.id : TrimmedName(e.name) == arg.name;
    });
    return found == devices.end() ? nullptr : &*found;
}

std::optional<std::vector<std::uint8_t>> ChosenDevices(const DeviceTable& devices, const std::vector<DeviceArg>& wanted,
                                                       std::size_t& missing) {
    std::vector<std::uint8_t> ids;
    for (const DeviceEntry& device : devices) ids.push_back(device.id);
    if (wanted.empty()) return ids;
    ids.clear();
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const DeviceEntry* device = FindDevice(devices, wanted[i]);
        if (device == nullptr) {
            missing = i;
            return std::nullopt;
        }
        ids.push_back(device->id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

MenuItemType* FindRegister(const ItemList& items, std::uint8_t device, const RegisterArg& arg) {
    const auto matches = [&](auto&& test) -> MenuItemType* {
        for (const auto& item : items) {
            if (item->deviceId == device && !item->IsGroupHeader() && test(*item)) return item.get();
        }
        return nullptr;
    };
    if (arg.number) return matches([&](const MenuItemType& item) { return item.regId == *arg.number; });
    if (MenuItemType* byName = matches([&](const MenuItemType& item) { return item.name == arg.name; })) return byName;
    return matches([&](const MenuItemType& item) { return item.shortName == arg.name; });
}

std::string TrimmedName(const std::string& name) {
    const auto last = name.find_last_not_of(' ');
    return last == std::string::npos ? std::string{} : name.substr(0, last + 1);
}

}  // namespace tessaline::cli
