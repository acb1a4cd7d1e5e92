/*
 * Reads a JSON bench file into a BenchDescription. Every key is checked against the keys its
 * object allows, and every value against its range. The first problem throws Invalid with a dotted
 * path such as devices[2].menu[0].register, which ends the whole read. ReadBench walks root,
 * devices, menu entries, error lists, schedules, data files and fault switches, each built from
 * small helpers such as Integer, SingleByteText and Value. ParseBench turns Invalid and the JSON
 * library's exceptions into the result's error text, LoadBenchFile adds the file path in front,
 * and RightsFromLetters turns rights letters into their bit set.
 */
#include "BenchFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "DeviceBlocks.h"
#include "VirtualDevice.h"
#include "app/buslink/BlockCrc.h"
#include "app/menus/DeviceText.h"
#include "app/menus/Rights.h"

namespace tessaline::bench {
namespace {

using Json = nlohmann::json;

// The highest register number accepted for a register entry and for a key of "values". A group
// header's register may go up to 0xFF.
constexpr std::uint8_t kMaxRegister = 127;
constexpr std::size_t kMaxShortName = 16;
constexpr std::size_t kMaxText = 255;
// The bounds Period places on any period read from the file: 10 ms to one hour. Schedule times and
// fault delays use 0 as their lower bound but the same upper bound.
constexpr std::int64_t kMinPeriodMs = 10;
constexpr std::int64_t kMaxPeriodMs = 3600 * 1000;

// Thrown inside this file only; ParseBench turns it into the result's error text.
struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The message is "path: message", for example "devices[0].name: must have 1 to 8 characters and
// not end in a space".
[[noreturn]] void Fail(const std::string& path, const std::string& message) { throw Invalid(path + ": " + message); }

std::string Quote(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Also refuses anything that is not an object, so each reader fails on the wrong kind before it
// calls Find. "comment" is allowed in every object. The first unknown key fails, and the message
// lists the known keys.
void CheckKeys(const Json& object, const std::string& path, std::initializer_list<std::string_view> known) {
    if (!object.is_object()) Fail(path, "must be an object");
    for (const auto& [key, value] : object.items()) {
        bool found = key == "comment";
        for (std::string_view name : known) found = found || key == name;
        if (!found) {
            std::string list;
            for (std::string_view name : known) list += (list.empty() ? "" : ", ") + std::string(name);
            Fail(path, "unknown key " + Quote(key) + " (known: " + list + ")");
        }
    }
}

// Paths nest by chaining: At(At("devices", 2), "name") gives "devices[2].name".
std::string At(const std::string& path, std::string_view key) { return path + "." + std::string(key); }
std::string At(const std::string& path, std::size_t index) { return path + "[" + std::to_string(index) + "]"; }

// Returns null when the key is missing. The object has passed CheckKeys before this is called,
// except in ReadDevice's checks, which also come after CheckKeys.
const Json* Find(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An integer, written as a JSON number or as a decimal or "0x" text.
std::int64_t Integer(const Json& value, const std::string& path, std::int64_t min, std::int64_t max) {
    // The JSON library stores non-negative integers as unsigned. These are compared with max
    // before the cast, because a value above INT64_MAX, such as 2^64-1, would turn negative in the
    // cast and could pass the range check. A JSON number with a fraction, even 2.0, is neither
    // kind of integer and fails.
    std::int64_t number = 0;
    if (value.is_number_unsigned()) {
        const std::uint64_t unsignedNumber = value.get<std::uint64_t>();
        if (unsignedNumber > std::uint64_t(max)) {
            Fail(path, std::to_string(unsignedNumber) + " is out of range " + std::to_string(min) + " to " +
                           std::to_string(max));
        }
        number = static_cast<std::int64_t>(unsignedNumber);
    } else if (value.is_number_integer()) {
        number = value.get<std::int64_t>();
    } else if (value.is_string()) {
        const std::string text = value.get<std::string>();
        std::size_t used = 0;
        try {
            // Base 0 lets stoll read "0x1F" as 31 and a leading 0 as octal, so "017" gives 15.
            // Text stoll cannot read at all, or that overflows, throws and sets used to 0.
            // Trailing characters such as "12abc" leave used short of the size and fail.
            number = std::stoll(text, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != text.size()) Fail(path, Quote(text) + " is not an integer");
    } else {
        Fail(path, "must be an integer");
    }
    // One range check covers all three written forms; min may be negative for signed types.
    if (number < min || number > max) {
        Fail(path, std::to_string(number) + " is out of range " + std::to_string(min) + " to " + std::to_string(max));
    }
    return number;
}

std::int64_t OptionalInteger(const Json& object, std::string_view key, const std::string& path, std::int64_t min,
                             std::int64_t max, std::int64_t fallback) {
    const Json* value = Find(object, key);
    return value ? Integer(*value, At(path, key), min, max) : fallback;
}

// A missing key gives false. A present key must be a JSON boolean, so 0 and 1 are refused.
bool OptionalBool(const Json& object, std::string_view key, const std::string& path) {
    const Json* value = Find(object, key);
    if (!value) return false;
    if (!value->is_boolean()) Fail(At(path, key), "must be true or false");
    return value->get<bool>();
}

double Number(const Json& value, const std::string& path) {
    // Integers are accepted as well and are read as doubles.
    if (!value.is_number()) Fail(path, "must be a number");
    return value.get<double>();
}

// UTF-8 from the file to the single-byte characters devices use.
std::string SingleByteText(const Json& value, const std::string& path, std::size_t maxLength) {
    // ExactTextToDevice gives nothing for characters that have no single-byte form, and characters
    // below 0x20 are refused after conversion. The length limit applies to the converted text, so
    // it counts single-byte characters rather than UTF-8 bytes.
    if (!value.is_string()) Fail(path, "must be a text");
    const std::string utf8 = value.get<std::string>();
    const std::optional<std::string> text = ExactTextToDevice(utf8);
    const bool printable =
        text && std::none_of(text->begin(), text->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (!printable) {
        Fail(path, Quote(utf8) + " holds a character that is not a printable single-byte (Latin-1) character");
    }
    if (text->size() > maxLength) {
        Fail(path, Quote(utf8) + " is longer than " + std::to_string(maxLength) + " characters");
    }
    return *text;
}

// A missing key gives an empty text. Callers that need a name test for empty afterwards, so a name
// written as "" fails just like a missing one.
std::string OptionalText(const Json& object, std::string_view key, const std::string& path, std::size_t maxLength) {
    const Json* value = Find(object, key);
    return value ? SingleByteText(*value, At(path, key), maxLength) : std::string();
}

// Only a value written in the file is checked against kMinPeriodMs..kMaxPeriodMs. The fallback is
// returned as it is.
BenchTime Period(const Json& object, std::string_view key, const std::string& path, std::int64_t fallback) {
    return BenchTime{OptionalInteger(object, key, path, kMinPeriodMs, kMaxPeriodMs, fallback)};
}

// str8 values are printable texts of at most kStr8Size characters. Floats with a magnitude above
// the float maximum are refused, so the narrowing cast cannot overflow. Integer types are checked
// against the bounds that TypeMinimum and TypeMaximum give for the type.
RegisterValue Value(const Json& value, DataType type, const std::string& path) {
    if (type == DataType::Str8) return SingleByteText(value, path, kStr8Size);
    if (type == DataType::Float) {
        const double number = Number(value, path);
        if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
            Fail(path, "does not fit a float");
        }
        return static_cast<float>(number);
    }
    return Integer(value, path, std::get<std::int64_t>(TypeMinimum(type)), std::get<std::int64_t>(TypeMaximum(type)));
}

// A text goes through RightsFromLetters; a number from 0 to 0x7F is taken directly as the bits.
std::uint8_t Rights(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const std::string letters = value.get<std::string>();
        const auto rights = RightsFromLetters(letters);
        if (!rights) {
            Fail(path, Quote(letters) + " is not a rights text: use A, U and S, each optionally followed by r "
                                        "(read only), and NV, as in \"AUS,NV\" or \"ArUrSr\"");
        }
        return *rights;
    }
    return static_cast<std::uint8_t>(Integer(value, path, 0, 0x7F));
}

// Called after the entry's type, min and max are known, because low and high default to the
// entry's limits. A missing or non-text "kind" becomes an empty name and fails as an unknown kind.
// The period defaults to 1000 ms and the step to Generator's 1.0.
Generator ReadGenerator(const Json& object, const std::string& path, const MenuEntry& entry) {
    CheckKeys(object, path, {"kind", "periodMs", "low", "high", "step"});
    if (entry.type == DataType::Str8) Fail(path, "a str8 register cannot move");
    Generator generator;
    const Json* kind = Find(object, "kind");
    const std::string name = kind && kind->is_string() ? kind->get<std::string>() : std::string();
    if (name == "constant") {
        generator.kind = Generator::Kind::Constant;
    } else if (name == "ramp") {
        generator.kind = Generator::Kind::Ramp;
    } else if (name == "sine") {
        generator.kind = Generator::Kind::Sine;
    } else if (name == "randomWalk") {
        generator.kind = Generator::Kind::RandomWalk;
    } else {
        Fail(At(path, "kind"), "must be one of \"constant\", \"ramp\", \"sine\", \"randomWalk\"");
    }
    generator.period = Period(object, "periodMs", path, 1000);
    const Json* low = Find(object, "low");
    const Json* high = Find(object, "high");
    generator.low = low ? Number(*low, At(path, "low")) : AsNumber(entry.min);
    generator.high = high ? Number(*high, At(path, "high")) : AsNumber(entry.max);
    if (generator.low > generator.high) Fail(path, "low is above high");
    if (const Json* step = Find(object, "step")) generator.step = Number(*step, At(path, "step"));
    if (generator.step < 0) Fail(At(path, "step"), "must not be negative");
    return generator;
}

// The menu byte is read first because IsGroupHeader decides whether "register" and "type" are
// required and how far the register may go. 0x20 is a header, with a non-zero high nibble and a
// zero low nibble; 0x21 and 0x00 are registers.
MenuEntry ReadMenuEntry(const Json& object, const std::string& path) {
    CheckKeys(object, path,
              {"register", "menu", "type", "rights", "min", "max", "value", "shortName", "format", "name", "generator"});
    MenuEntry entry;
    entry.menuByte = static_cast<std::uint8_t>(OptionalInteger(object, "menu", path, 0, 0xFF, 0));
    const bool header = entry.IsGroupHeader();

    const Json* reg = Find(object, "register");
    if (reg) {
        entry.reg = static_cast<std::uint8_t>(Integer(*reg, At(path, "register"), 0, header ? 0xFF : kMaxRegister));
        // Reserved numbers are refused only for registers; a group header may use any number up to
        // 0xFF.
        if (!header && IsReservedRegister(entry.reg)) {
            Fail(At(path, "register"), std::to_string(entry.reg) +
                                           " is kept for the device itself (0 name, 1 menu list, 2 errors, "
                                           "4 error list, 5 node address, 7 data file)");
        }
    } else if (!header) {
        Fail(path, "a register needs \"register\" (a group header has a menu byte with a zero low nibble)");
    }

    const Json* type = Find(object, "type");
    if (type) {
        const auto parsed = type->is_string() ? TypeFromName(type->get<std::string>()) : std::nullopt;
        if (!parsed) Fail(At(path, "type"), "unknown data type; use one of u8, s8, u16, s16, u32, s32, float, str8");
        entry.type = *parsed;
    } else if (!header) {
        Fail(path, "a register needs \"type\"");
    }

    const Json* rights = Find(object, "rights");
    // Without "rights" a register is read-only at all three levels.
    entry.rights = rights ? Rights(*rights, At(path, "rights")) : RightsFromLetters("ArUrSr").value();

    const Json* min = Find(object, "min");
    const Json* max = Find(object, "max");
    // Missing limits take the type's full range. The comparison uses AsNumber so that every type
    // compares as a number.
    entry.min = min ? Value(*min, entry.type, At(path, "min")) : TypeMinimum(entry.type);
    entry.max = max ? Value(*max, entry.type, At(path, "max")) : TypeMaximum(entry.type);
    if (AsNumber(entry.min) > AsNumber(entry.max)) Fail(path, "min is above max");

    const Json* value = Find(object, "value");
    // Without "value", zero is clamped into min..max, so min 5 and max 10 start at 5. The check
    // below then applies to the starting value whichever way it was set.
    entry.initial = value ? Value(*value, entry.type, At(path, "value"))
                          : Clamp(entry.type, ZeroValue(entry.type), entry.min, entry.max);
    if (AsNumber(entry.initial) < AsNumber(entry.min) || AsNumber(entry.initial) > AsNumber(entry.max)) {
        Fail(At(path, "value"), "lies outside min..max");
    }

    entry.shortName = OptionalText(object, "shortName", path, kMaxShortName);
    entry.printFormat = OptionalText(object, "format", path, kMaxText);
    entry.name = OptionalText(object, "name", path, kMaxText);
    // The name is tested after reading, so a missing name and an empty name fail alike.
    if (entry.name.empty()) Fail(path, "needs a \"name\"");
    if (const Json* generator = Find(object, "generator")) {
        if (header) Fail(At(path, "generator"), "a group header has no value");
        // The generator is read last because ReadGenerator uses the type, min and max set above,
        // and it refuses str8 registers.
        entry.generator = ReadGenerator(*generator, At(path, "generator"), entry);
    }
    return entry;
}

ErrorEntry ReadErrorEntry(const Json& object, const std::string& path) {
    CheckKeys(object, path, {"mask", "name", "text"});
    const Json* mask = Find(object, "mask");
    if (!mask) Fail(path, "needs a \"mask\"");
    ErrorEntry entry;
    // The mask range starts at 1, so an error entry with no bits is refused.
    entry.mask = static_cast<std::uint16_t>(Integer(*mask, At(path, "mask"), 1, 0xFFFF));
    entry.name = OptionalText(object, "name", path, kMaxText);
    entry.text = OptionalText(object, "text", path, kMaxText);
    if (entry.name.empty()) Fail(path, "needs a \"name\"");
    return entry;
}

ErrorSchedule ReadErrorSchedule(const Json& object, const std::string& path) {
    CheckKeys(object, path, {"periodMs", "steps"});
    ErrorSchedule schedule;
    // The period must be 0, meaning the steps run once, or lie between kMinPeriodMs and
    // kMaxPeriodMs; a period of 5 fails.
    schedule.period = BenchTime{OptionalInteger(object, "periodMs", path, 0, kMaxPeriodMs, 0)};
    if (schedule.period.count() > 0 && schedule.period.count() < kMinPeriodMs) {
        Fail(At(path, "periodMs"), "must be 0 (once) or at least " + std::to_string(kMinPeriodMs));
    }
    const Json* steps = Find(object, "steps");
    if (!steps || !steps->is_array()) Fail(path, "needs \"steps\", an array");
    for (std::size_t i = 0; i < steps->size(); ++i) {
        const std::string stepPath = At(At(path, "steps"), i);
        const Json& step = (*steps)[i];
        CheckKeys(step, stepPath, {"atMs", "raise", "clear"});
        ErrorStep parsed;
        parsed.at = BenchTime{OptionalInteger(step, "atMs", stepPath, 0, kMaxPeriodMs, 0)};
        parsed.raise = static_cast<std::uint16_t>(OptionalInteger(step, "raise", stepPath, 0, 0xFFFF, 0));
        parsed.clear = static_cast<std::uint16_t>(OptionalInteger(step, "clear", stepPath, 0, 0xFFFF, 0));
        // Times must not go down, but two steps may share a time. With a period of 1000 a step's
        // time must be 0 to 999.
        if (!schedule.steps.empty() && parsed.at < schedule.steps.back().at) {
            Fail(At(stepPath, "atMs"), "steps must come in time order");
        }
        if (schedule.period.count() > 0 && parsed.at >= schedule.period) {
            Fail(At(stepPath, "atMs"), "must lie within the period");
        }
        schedule.steps.push_back(parsed);
    }
    return schedule;
}

// Splits the text at whitespace. Each piece must be two characters that stoul reads fully in base
// 16: "0A ff" gives 0x0A, 0xFF, while "A" or "0AF" fails. An empty text gives no bytes.
std::vector<std::uint8_t> HexBytes(const std::string& text, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    std::string pair;
    while (in >> pair) {
        std::size_t used = 0;
        unsigned long value = 0;
        try {
            value = std::stoul(pair, &used, 16);
        } catch (const std::exception&) {
            used = 0;
        }
        if (pair.size() != 2 || used != 2) Fail(path, Quote(pair) + " is not a byte of two hexadecimal digits");
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return bytes;
}

// {"block": "hex bytes"}: a block exactly as an instrument sent it, check word first.
Block ReadWholeBlock(const Json& block, const std::string& path) {
    // The bytes are kept exactly as written; nothing is added or checked here.
    if (!block.is_string()) Fail(path, "must be a text of hexadecimal bytes, the check word first");
    return HexBytes(block.get<std::string>(), path);
}

Block ReadSentBlock(const Json& object, const std::string& path) {
    CheckKeys(object, path, {"block"});
    const Json* block = Find(object, "block");
    if (!block) Fail(path, "needs \"block\"");
    return ReadWholeBlock(*block, At(path, "block"));
}

Block ReadDataFile(const Json& object, const std::string& path) {
    CheckKeys(object, path, {"text", "hex", "block"});
    const Json* text = Find(object, "text");
    const Json* hex = Find(object, "hex");
    const Json* block = Find(object, "block");
    // Adding the three presence flags counts the keys given, so none or two of them fail.
    if ((text != nullptr) + (hex != nullptr) + (block != nullptr) != 1) {
        Fail(path, "needs exactly one of \"text\", \"hex\" and \"block\"");
    }
    // A "block" is taken as given. "text" (up to 4096 single-byte characters) or "hex" gives a
    // payload that goes through SealBlock.
    if (block) return ReadWholeBlock(*block, At(path, "block"));
    std::vector<std::uint8_t> payload;
    if (text) {
        const std::string single = SingleByteText(*text, At(path, "text"), 4096);
        payload.assign(single.begin(), single.end());
    } else {
        if (!hex->is_string()) Fail(At(path, "hex"), "must be a text of hexadecimal bytes");
        payload = HexBytes(hex->get<std::string>(), At(path, "hex"));
    }
    return SealBlock(payload);
}

DeviceFaults ReadFaults(const Json& object, const std::string& path) {
    CheckKeys(object, path,
              {"noMenuList", "noErrorList", "badMenuCrc", "refuseUpload", "silent", "noValues", "chunkIntervalMs",
               "answerDelayMs", "everyOtherRead", "answerTwice"});
    DeviceFaults faults;
    // Every switch that is missing stays false or 0, so an empty "faults" object behaves like no
    // faults at all.
    faults.noMenuList = OptionalBool(object, "noMenuList", path);
    faults.noErrorList = OptionalBool(object, "noErrorList", path);
    faults.badMenuCrc = OptionalBool(object, "badMenuCrc", path);
    faults.refuseUpload = OptionalBool(object, "refuseUpload", path);
    faults.silent = OptionalBool(object, "silent", path);
    faults.noValues = OptionalBool(object, "noValues", path);
    faults.chunkInterval = BenchTime{OptionalInteger(object, "chunkIntervalMs", path, 0, kMaxPeriodMs, 0)};
    faults.answerDelay = BenchTime{OptionalInteger(object, "answerDelayMs", path, 0, kMaxPeriodMs, 0)};
    faults.everyOtherRead = OptionalBool(object, "everyOtherRead", path);
    faults.answerTwice = OptionalBool(object, "answerTwice", path);
    return faults;
}

// A register value as a device held it: within its type, whatever its limits.
RegisterValue HeldValue(const Json& value, DataType type, const std::string& path) {
    // Unlike a menu entry's "value", this ignores the entry's min and max and keeps only the
    // type's own range. A str8 text only has to convert and fit, so characters below 0x20 pass
    // here.
    if (type != DataType::Str8) {
        return Value(value, type, path);
    }
    if (!value.is_string()) Fail(path, "must be a text");
    const auto text = ExactTextToDevice(value.get<std::string>());
    if (!text || text->size() > kStr8Size) Fail(path, "must be at most 8 single-byte (Latin-1) characters");
    return *text;
}

// {"8": 1500, "17": "P-10042"}: the values registers of the menu hold at power-on.
void ReadValues(const Json& values, const std::string& path, std::vector<MenuEntry>& menu) {
    // JSON object keys are always texts, so Integer takes its text path, and "17" and "0x11" both
    // name register 17. Only registers are searched, not group headers, and the value replaces the
    // entry's starting value.
    if (!values.is_object()) Fail(path, "must be an object of register numbers and values");
    for (const auto& [key, value] : values.items()) {
        const std::string valuePath = At(path, key);
        const auto reg = static_cast<std::uint8_t>(Integer(Json(key), valuePath, 0, kMaxRegister));
        const auto entry = std::find_if(menu.begin(), menu.end(),
                                        [reg](const MenuEntry& e) { return !e.IsGroupHeader() && e.reg == reg; });
        if (entry == menu.end()) Fail(valuePath, "the menu has no register " + std::to_string(reg));
        entry->initial = HeldValue(value, entry->type, valuePath);
    }
}

DeviceDescription ReadDevice(const Json& object, const std::string& path) {
    CheckKeys(object, path,
              {"address", "name", "listenPeriodMs", "menu", "menuList", "values", "errors", "errorList",
               "initialErrors", "errorSchedule", "dataFile", "faults"});
    // "menu" and "menuList" exclude each other, and so do "errors" and "errorList". Either of each
    // pair may also be missing.
    if (Find(object, "menu") && Find(object, "menuList")) Fail(path, "has both \"menu\" and \"menuList\"");
    if (Find(object, "errors") && Find(object, "errorList")) Fail(path, "has both \"errors\" and \"errorList\"");
    DeviceDescription device;
    const Json* address = Find(object, "address");
    if (!address) Fail(path, "needs an \"address\"");
    device.address = static_cast<std::uint8_t>(Integer(*address, At(path, "address"), 0, kMaxDeviceAddress));
    const Json* name = Find(object, "name");
    if (!name) Fail(path, "needs a \"name\"");
    device.name = SingleByteText(*name, At(path, "name"), 8);
    // The name is measured after conversion: 1 to 8 single-byte characters, with no space at the
    // end.
    if (device.name.empty() || device.name.back() == ' ') {
        Fail(At(path, "name"), "must have 1 to 8 characters and not end in a space");
    }
    device.listenPeriod = Period(object, "listenPeriodMs", path, 100);

    if (const Json* menu = Find(object, "menu")) {
        if (!menu->is_array()) Fail(At(path, "menu"), "must be an array");
        std::set<std::uint8_t> used;
        for (std::size_t i = 0; i < menu->size(); ++i) {
            const std::string entryPath = At(At(path, "menu"), i);
            MenuEntry entry = ReadMenuEntry((*menu)[i], entryPath);
            // Register numbers must be unique among registers. Group headers are not counted, so
            // they may share a number.
            if (!entry.IsGroupHeader() && !used.insert(entry.reg).second) {
                Fail(At(entryPath, "register"), "register " + std::to_string(entry.reg) + " is listed twice");
            }
            device.menu.push_back(std::move(entry));
        }
    }
    if (const Json* menuList = Find(object, "menuList")) {
        device.menuBlock = ReadSentBlock(*menuList, At(path, "menuList"));
        // The menu is rebuilt from the sent block, and the block itself is kept as menuBlock.
        device.menu = MenuFromBlock(device.menuBlock);
    }
    // "values" is read after both menu sources, so it applies to a menu read from "menu" or
    // rebuilt from "menuList".
    if (const Json* values = Find(object, "values")) ReadValues(*values, At(path, "values"), device.menu);
    if (const Json* errorList = Find(object, "errorList")) {
        // Only the block is kept; device.errors stays empty because "errors" cannot appear
        // alongside "errorList".
        device.errorBlock = ReadSentBlock(*errorList, At(path, "errorList"));
    }
    if (const Json* errors = Find(object, "errors")) {
        if (!errors->is_array()) Fail(At(path, "errors"), "must be an array");
        for (std::size_t i = 0; i < errors->size(); ++i) {
            device.errors.push_back(ReadErrorEntry((*errors)[i], At(At(path, "errors"), i)));
        }
    }
    device.initialErrors = static_cast<std::uint16_t>(OptionalInteger(object, "initialErrors", path, 0, 0xFFFF, 0));
    if (const Json* schedule = Find(object, "errorSchedule")) {
        device.errorSchedule = ReadErrorSchedule(*schedule, At(path, "errorSchedule"));
    }
    if (const Json* dataFile = Find(object, "dataFile")) device.dataFile = ReadDataFile(*dataFile, At(path, "dataFile"));
    if (const Json* faults = Find(object, "faults")) device.faults = ReadFaults(*faults, At(path, "faults"));
    return device;
}

BenchDescription ReadBench(const Json& root) {
    CheckKeys(root, "bench", {"devices", "secondMaster"});
    BenchDescription bench;
    const Json* devices = Find(root, "devices");
    // The root must hold "devices" as an array with at least one entry.
    if (!devices || !devices->is_array() || devices->empty()) Fail("devices", "needs at least one device");
    std::set<std::uint8_t> addresses;
    for (std::size_t i = 0; i < devices->size(); ++i) {
        const std::string path = At("devices", i);
        DeviceDescription device = ReadDevice((*devices)[i], path);
        // A repeated address fails at the later device, whose path is named in the message.
        if (!addresses.insert(device.address).second) {
            Fail(At(path, "address"), "address " + std::to_string(device.address) + " is taken by another device");
        }
        bench.devices.push_back(std::move(device));
    }
    if (const Json* master = Find(root, "secondMaster")) {
        const std::string path = "secondMaster";
        CheckKeys(*master, path, {"address", "periodMs", "enabled"});
        // Each missing key keeps SecondMasterDescription's default (address 40, period 250).
        // "enabled" is false unless the file sets it to true.
        bench.secondMaster.address = static_cast<std::uint8_t>(
            OptionalInteger(*master, "address", path, 0, kMaxDeviceAddress, bench.secondMaster.address));
        bench.secondMaster.period = Period(*master, "periodMs", path, bench.secondMaster.period.count());
        bench.secondMaster.enabled = OptionalBool(*master, "enabled", path);
    }
    // This is checked even when the file has no "secondMaster", so a device at address 40 clashes
    // with the default second master.
    if (addresses.count(bench.secondMaster.address) != 0) {
        Fail("secondMaster.address",
             "address " + std::to_string(bench.secondMaster.address) + " is taken by a device");
    }
    return bench;
}

}  // namespace

// A, U and S each add their level's read and write bits, or only the read bit when an 'r' follows.
// "NV" adds Nonvolatile, commas are skipped, and any other character fails. "ArUS,NV" gives
// AdvancedRead, UserRead, UserWrite, ServiceRead, ServiceWrite and Nonvolatile; an empty text
// gives 0.
std::optional<std::uint8_t> RightsFromLetters(std::string_view letters) {
    constexpr std::uint8_t kReadBits = rights::AdvancedRead | rights::UserRead | rights::ServiceRead;
    std::uint8_t bits = 0;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const char c = letters[i];
        std::uint8_t level = 0;
        if (c == 'A') level = rights::AdvancedRead | rights::AdvancedWrite;
        if (c == 'U') level = rights::UserRead | rights::UserWrite;
        if (c == 'S') level = rights::ServiceRead | rights::ServiceWrite;
        if (level != 0) {
            // Every level's mask contains its read bit, which is set whether or not the level is
            // read-only. So any second mention of the same level overlaps the bits already set,
            // for example "AAr".
            if (bits & level) return std::nullopt;  // a level named twice
            const bool readOnly = i + 1 < letters.size() && letters[i + 1] == 'r';
            bits = static_cast<std::uint8_t>(bits | (readOnly ? (level & kReadBits) : level));
            i += readOnly ? 1 : 0;
        } else if (letters.substr(i, 2) == "NV") {
            bits = static_cast<std::uint8_t>(bits | rights::Nonvolatile);
            ++i;
        } else if (c != ',') {
            return std::nullopt;
        }
    }
    return bits;
}

// An Invalid passes on its path-prefixed message, and a JSON syntax error is prefixed with "not
// valid JSON: ". Other JSON library exceptions, such as a failed conversion in get, pass on their
// own text. On any error, bench is left empty.
BenchFileResult ParseBench(std::string_view json) {
    BenchFileResult result;
    try {
        result.bench = ReadBench(Json::parse(json));
    } catch (const Invalid& invalid) {
        result.error = invalid.what();
    } catch (const Json::parse_error& error) {
        result.error = std::string("not valid JSON: ") + error.what();
    } catch (const Json::exception& error) {
        result.error = error.what();
    }
    return result;
}

BenchFileResult LoadBenchFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // An unopenable file gives no bench and an error naming the path.
    if (!file) return {std::nullopt, path + ": cannot be opened"};
    std::ostringstream text;
    text << file.rdbuf();
    BenchFileResult result = ParseBench(text.str());
    // Only an error gets the path in front, for example "bench.json: devices[0].name: ...".
    if (!result.bench) result.error = path + ": " + result.error;
    return result;
}

}  // namespace tessaline::bench
