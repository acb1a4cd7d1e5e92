/*
 * Runs one line of the bench's text commands against the bus and returns the text to print, plus
 * whether the bench should quit. The first word picks the command. Commands that name a device
 * check the word count, address and numbers before touching anything, and report any problem as an
 * "error: ..." line. Fault, List and Show read and change the device's own state, and the caller
 * is expected to hold whatever guards the bus.
 */
#include "ControlCommands.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

#include "RegisterValue.h"

namespace tessaline::bench {
namespace {

constexpr const char* kHelp =
    "list                       devices, their state and the second master\n"
    "show ADDR                  registers of one device with their values\n"
    "set ADDR REG VALUE         set a register's value (a moving value stops)\n"
    "raise ADDR MASK            raise error bits\n"
    "clear ADDR MASK            clear error bits\n"
    "fault ADDR NAME on|off     NAME: nomenu, noerrors, badcrc, refuse, silent, novalues,\n"
    "                           ignorewrites\n"
    "fault ADDR chunk MS        send a download chunk every MS ms (0: at once)\n"
    "fault ADDR slow MS         answer register reads MS ms late (0: at once)\n"
    "fault ADDR READS on|off    READS: everyother (answer only every other read), twice (answer each twice)\n"
    "master on|off              switch the second master\n"
    "power [ADDR]               power cycle one device or all\n"
    "quit                       stop the bench\n";

// Splits on any whitespace, so repeated spaces and tabs do not matter, and a blank line gives no
// words.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A "0x" or "0X" prefix switches to base 16, and the whole rest must be digits. "0x1F" gives 31,
// while "12a", "0x", an empty word or a number too large for long long give none.
std::optional<long long> IntegerOf(const std::string& word) {
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    const char* first = word.data() + (hex ? 2 : 0);
    const char* last = word.data() + word.size();
    long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value, hex ? 16 : 10);
    if (error != std::errc() || end != last || first == last) return std::nullopt;
    return value;
}

// Only the low 16 bits are shown, so 3 gives "0x0003". The buffer holds the 6 characters plus the
// terminating zero.
std::string Hex4(unsigned value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", value & 0xFFFFu);
    return text;
}

// Joins the names of the faults that are on with commas. The two timed faults follow only when
// above zero, as "name=Nms". A silent device answering 200 ms late reads "silent,slow=200ms", and
// no faults at all reads "none".
std::string FaultText(const DeviceFaults& faults) {
    std::string text;
    auto add = [&text](bool on, const char* name) {
        if (on) text += std::string(text.empty() ? "" : ",") + name;
    };
    add(faults.noMenuList, "nomenu");
    add(faults.noErrorList, "noerrors");
    add(faults.badMenuCrc, "badcrc");
    add(faults.refuseUpload, "refuse");
    add(faults.silent, "silent");
    add(faults.noValues, "novalues");
    add(faults.ignoreWrites, "ignorewrites");
    add(faults.everyOtherRead, "everyother");
    add(faults.answerTwice, "twice");
    auto addTime = [&text](BenchTime time, const char* name) {
        if (time.count() > 0) text += (text.empty() ? "" : ",") + std::string(name) + "=" + std::to_string(time.count()) + "ms";
    };
    addTime(faults.answerDelay, "slow");
    addTime(faults.chunkInterval, "chunk");
    return text.empty() ? "none" : text;
}

std::string List(VirtualBus& bus) {
    std::ostringstream out;
    for (std::size_t i = 0; i < bus.DeviceCount(); ++i) {
        VirtualDevice& device = bus.DeviceByIndex(i);
        std::size_t listened = 0;
        // A register counts as listened when it has at least one listener.
        for (std::uint8_t number : device.MenuRegisters()) listened += device.Listeners(number).empty() ? 0 : 1;
        out << "device " << int(device.Address()) << " " << device.Name() << ": "
            << device.MenuRegisters().size() << " registers, errors " << Hex4(device.Errors()) << ", reports "
            << (device.ErrorReportListeners().empty() ? "off" : "on") << ", listened " << listened
            << ", data file " << device.DataFile().size() << " bytes, faults " << FaultText(device.Faults()) << "\n";
    }
    out << "second master " << int(bus.Master().Address()) << ": " << (bus.Master().Enabled() ? "on" : "off")
        << "\n";
    return out.str();
}

std::string Show(VirtualDevice& device, BenchTime now) {
    std::ostringstream out;
    for (const MenuEntry& entry : device.Description().menu) {
        // Group headers have no register, so they are printed as bracketed titles without a value.
        if (entry.IsGroupHeader()) {
            out << "  [" << entry.name << "]\n";
            continue;
        }
        // When the device gives no value, the line ends after "=" with nothing.
        const auto value = device.Value(entry.reg, now);
        out << "  " << int(entry.reg) << " " << entry.name << " (" << TypeName(entry.type)
            << ") = " << (value ? ValueText(*value) : "") << "\n";
    }
    return out.str();
}

// Leaves on untouched and returns false for any word but "on" or "off".
bool Switch(const std::string& word, bool& on) {
    if (word == "on") on = true;
    else if (word == "off") on = false;
    else return false;
    return true;
}

CommandResult Error(const std::string& message) { return {"error: " + message + "\n", false}; }

// words holds exactly four entries here, because RunCommand checks the count first. The on/off
// word is checked before the fault name, so "fault 5 bogus maybe" reports the switch, not the
// unknown name.
CommandResult Fault(VirtualDevice& device, const std::vector<std::string>& words) {
    DeviceFaults& faults = device.Faults();
    // These two faults take milliseconds up to one hour instead of on/off, and 0 turns them off.
    if (words[2] == "chunk" || words[2] == "slow") {
        const auto ms = IntegerOf(words[3]);
        if (!ms || *ms < 0 || *ms > 3600000) return Error(words[2] + " wants milliseconds from 0 to 3600000");
        (words[2] == "chunk" ? faults.chunkInterval : faults.answerDelay) = BenchTime{*ms};
        return {"ok\n", false};
    }
    bool on = false;
    if (!Switch(words[3], on)) return Error("a fault is switched on or off");
    if (words[2] == "nomenu") faults.noMenuList = on;
    else if (words[2] == "noerrors") faults.noErrorList = on;
    else if (words[2] == "badcrc") faults.badMenuCrc = on;
    else if (words[2] == "refuse") faults.refuseUpload = on;
    else if (words[2] == "silent") faults.silent = on;
    else if (words[2] == "novalues") faults.noValues = on;
    else if (words[2] == "ignorewrites") faults.ignoreWrites = on;
    else if (words[2] == "everyother") faults.everyOtherRead = on;
    else if (words[2] == "twice") faults.answerTwice = on;
    else return Error("unknown fault " + words[2] +
                      " (nomenu, noerrors, badcrc, refuse, silent, novalues, ignorewrites, everyother, twice, chunk,"
                      " slow)");
    return {"ok\n", false};
}

}  // namespace

CommandResult RunCommand(VirtualBus& bus, std::string_view line, BenchTime now) {
    const std::vector<std::string> words = Words(line);
    // A blank line does nothing and prints nothing.
    if (words.empty()) return {};
    const std::string& verb = words[0];
    // These commands are taken before any word count check, so extra words after them are ignored.
    if (verb == "help") return {kHelp, false};
    if (verb == "quit") return {"", true};
    if (verb == "list") return {List(bus), false};
    if (verb == "master") {
        bool on = false;
        if (words.size() != 2 || !Switch(words[1], on)) return Error("usage: master on|off");
        bus.Master().Enable(on, now);
        return {"ok\n", false};
    }
    // "power" alone cycles the whole bus. With an address, it falls through to the device commands
    // below.
    if (verb == "power" && words.size() == 1) {
        bus.PowerCycle(now);
        return {"ok\n", false};
    }

    // set and fault take four words, raise and clear three, and show and power two.
    const std::size_t expected = verb == "set" || verb == "fault" ? 4 : verb == "raise" || verb == "clear" ? 3 : 2;
    if (verb != "show" && verb != "set" && verb != "raise" && verb != "clear" && verb != "fault" && verb != "power") {
        return Error("unknown command " + verb + "; try help");
    }
    if (words.size() != expected) return Error("wrong number of words; try help");
    const auto address = IntegerOf(words[1]);
    // Addresses outside 0 to 63, and words that are not numbers, end up as "no device".
    VirtualDevice* device = address && *address >= 0 && *address <= 63 ? bus.DeviceAt(std::uint8_t(*address)) : nullptr;
    if (!device) return Error("no device at address " + words[1]);

    if (verb == "show") return {Show(*device, now), false};
    if (verb == "power") {
        device->PowerCycle(now);
        return {"ok\n", false};
    }
    if (verb == "fault") return Fault(*device, words);
    if (verb == "raise" || verb == "clear") {
        const auto mask = IntegerOf(words[2]);
        // The mask must fit 16 bits. The reply shows all error bits after the change, so raising
        // 0x0002 on a device holding 0x0001 prints "errors 0x0003".
        if (!mask || *mask < 0 || *mask > 0xFFFF) return Error("a mask is a number from 0 to 0xFFFF");
        if (verb == "raise") device->RaiseErrors(std::uint16_t(*mask));
        else device->ClearErrors(std::uint16_t(*mask));
        return {"errors " + Hex4(device->Errors()) + "\n", false};
    }
    // set ADDR REG VALUE
    const auto number = IntegerOf(words[2]);
    // Register numbers outside 0 to 255, or ones missing from the device's menu, are refused
    // before any value is parsed.
    const MenuEntry* entry = number && *number >= 0 && *number <= 255 ? device->Entry(std::uint8_t(*number)) : nullptr;
    if (!entry) return Error("device " + words[1] + " has no register " + words[2]);
    RegisterValue value = words[3];
    // A Str8 register keeps the word as text. Other registers try an integer first, so "0x10"
    // becomes 16, then a float that must use the whole word, so "2.5" and "1e3" pass but "2.5x"
    // fails.
    if (entry->type != DataType::Str8) {
        char* end = nullptr;
        const double parsed = std::strtod(words[3].c_str(), &end);
        const auto integer = IntegerOf(words[3]);
        if (integer) value = std::int64_t{*integer};
        else if (end != words[3].c_str() && *end == '\0') value = static_cast<float>(parsed);
        else return Error(words[3] + " is not a number");
    }
    device->SetValue(std::uint8_t(*number), value);
    // The reply reads the value back from the device rather than echoing the word typed.
    return {"ok " + ValueText(*device->Value(std::uint8_t(*number), now)) + "\n", false};
}

}  // namespace tessaline::bench
