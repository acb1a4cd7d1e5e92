/*
 * Parses device and register arguments and finds what they name in the scanned device table or the
 * loaded item list. An argument made only of digits is an id or a register number; anything else
 * is a name. Names are tried exactly first and then with case folded. A tie when ignoring case
 * returns all the tied names instead of a match, which Found turns into a message. FoldedCase and
 * TrimmedName fix the comparison rules.
 */
#include "Targets.h"

#include <algorithm>
#include <charconv>

#include "app/menus/TextCharacters.h"

namespace tessaline::cli {

std::optional<unsigned> ParseDecimal(std::string_view text, unsigned max) {
    // Only plain digits pass. from_chars then flags a value too large for unsigned, and max bounds
    // the rest.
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
        // Digits always mean an id from 0 to 63: "12" gives id 12, and "64" fails rather than
        // being tried as a name.
        const auto id = ParseDecimal(text, 63);
        if (!id) return std::nullopt;
        return DeviceArg{static_cast<std::uint8_t>(*id), {}};
    }
    const std::string name = TrimmedName(std::string(text));
    // Names are compared with trailing spaces removed, and may have at most 8 characters as
    // CharacterCount counts them.
    if (name.empty() || CharacterCount(name) > 8) return std::nullopt;
    return DeviceArg{std::nullopt, name};
}

std::optional<RegisterArg> ParseRegisterArg(std::string_view text) {
    if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Register numbers run from 0 to 127, and a text made only of digits is never taken as a
        // name.
        const auto number = ParseDecimal(text, 127);
        if (!number) return std::nullopt;
        return RegisterArg{static_cast<std::uint8_t>(*number), {}};
    }
    if (text.empty()) return std::nullopt;
    // Register names are kept as typed, without trimming.
    return RegisterArg{std::nullopt, std::string(text)};
}

namespace {

template <typename T, typename NameOf>
T* FindExactly(const std::vector<T*>& candidates, const std::string& name, NameOf nameOf) {
    for (T* candidate : candidates) {
        // The first exact match wins, in candidate order.
        if (nameOf(*candidate) == name) return candidate;
    }
    return nullptr;
}

// The one candidate whose name equals name ignoring case; all such names when more do.
template <typename T, typename NameOf>
Lookup<T> FindIgnoringCase(const std::vector<T*>& candidates, const std::string& name, NameOf nameOf) {
    Lookup<T> lookup;
    const std::string folded = FoldedCase(name);
    for (T* candidate : candidates) {
        if (FoldedCase(nameOf(*candidate)) != folded) continue;
        lookup.ambiguous.push_back(nameOf(*candidate));
        lookup.found = candidate;
    }
    // Example: candidates "Temp" and "TEMP" searched for "temp" give found nullptr and ambiguous
    // {"Temp","TEMP"}. A single match gives found, with ambiguous emptied.
    if (lookup.ambiguous.size() > 1) lookup.found = nullptr;
    else lookup.ambiguous.clear();
    return lookup;
}

}  // namespace

Lookup<const DeviceEntry> FindDevice(const DeviceTable& devices, const DeviceArg& arg) {
    if (arg.id) {
        const auto found =
            std::find_if(devices.begin(), devices.end(), [&](const DeviceEntry& e) { return e.id == *arg.id; });
        // An id that did not answer the scan gives neither a match nor any tied names.
        return {found == devices.end() ? nullptr : &*found, {}};
    }
    std::vector<const DeviceEntry*> candidates;
    for (const DeviceEntry& device : devices) candidates.push_back(&device);
    // Device names are compared trimmed, matching the trimming that ParseDeviceArg applied to the
    // argument.
    const auto nameOf = [](const DeviceEntry& e) { return TrimmedName(e.name); };
    if (const DeviceEntry* exact = FindExactly(candidates, arg.name, nameOf)) return {exact, {}};
    return FindIgnoringCase(candidates, arg.name, nameOf);
}

Lookup<MenuItemType> FindRegister(const ItemList& items, std::uint8_t device, const RegisterArg& arg) {
    std::vector<MenuItemType*> registers;
    for (const auto& item : items) {
        // Group headers are not registers and cannot be named.
        if (item->deviceId == device && !item->IsGroupHeader()) registers.push_back(item.get());
    }
    if (arg.number) {
        for (MenuItemType* item : registers) {
            if (item->regId == *arg.number) return {item, {}};
        }
        // A number that no register has gives an empty lookup; no name search follows.
        return {};
    }
    // By name, then by short name; exactly before ignoring case.
    const auto name = [](const MenuItemType& item) { return item.name; };
    const auto shortName = [](const MenuItemType& item) { return item.shortName; };
    if (MenuItemType* exact = FindExactly(registers, arg.name, name)) return {exact, {}};
    if (MenuItemType* exact = FindExactly(registers, arg.name, shortName)) return {exact, {}};
    auto byName = FindIgnoringCase(registers, arg.name, name);
    // A tie on the full name is reported as it is; there is no fallback to short names.
    if (byName.found || !byName.ambiguous.empty()) return byName;
    return FindIgnoringCase(registers, arg.name, shortName);
}

std::string FoldedCase(std::string_view text) {
    std::string folded(text);
    for (std::size_t pos = 0; pos < folded.size();) {
        const TextCharacter c = CharacterAt(folded, pos);
        // Only ASCII A to Z and U+00C0 to U+00DE other than U+00D7 are folded. Each change alters
        // one byte in place, so the length stays the same and pos stays valid.
        if (c.code && *c.code >= 'A' && *c.code <= 'Z') {
            folded[pos] = static_cast<char>(folded[pos] + ('a' - 'A'));
        } else if (c.code && *c.code >= 0xC0 && *c.code <= 0xDE && *c.code != 0xD7) {
            // U+00C0..U+00DE are C3 80..C3 9E; their small letters are C3 A0..C3 BE.
            folded[pos + 1] = static_cast<char>(folded[pos + 1] + 0x20);
        }
        // c.length steps over a whole multibyte character.
        pos += c.length;
    }
    return folded;
}

std::string TrimmedName(const std::string& name) {
    // Only spaces at the end are removed, and an all-space name gives "".
    const auto last = name.find_last_not_of(' ');
    return last == std::string::npos ? std::string{} : name.substr(0, last + 1);
}

}  // namespace tessaline::cli
