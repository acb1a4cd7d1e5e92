/*
 * Reads the kernel's per-interface sysfs folders to list the CAN interfaces and to explain why a
 * named one cannot be used. Both functions read the numeric type and flags attributes through
 * ReadNumber, so an unreadable or malformed attribute counts as absent rather than raising an
 * error.
 */
#include "can_interfaces.h"

#include <algorithm>
#include <fstream>

namespace sockcan {

namespace {

constexpr unsigned long kCanType = 280;  // ARPHRD_CAN
constexpr unsigned long kInterfaceUp = 0x1;  // IFF_UP

// The number a sysfs attribute holds (decimal, or hex with 0x); none when unreadable.
std::optional<unsigned long> ReadNumber(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text;
    // Reads one whitespace-separated token. Base 0 in stoul takes decimal, 0x hex and leading-0
    // octal, and any trailing character makes the value unreadable.
    if (!(in >> text)) return std::nullopt;
    try {
        std::size_t used = 0;
        const unsigned long value = std::stoul(text, &used, 0);
        if (used != text.size()) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<std::string> CanInterfaces(const std::filesystem::path& netFolder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error_code overload makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(netFolder, error)) {
        if (ReadNumber(entry.path() / "type") == kCanType) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> CanInterfaceProblem(const std::string& name, const std::filesystem::path& netFolder) {
    const std::filesystem::path folder = netFolder / name;
    std::error_code error;
    if (name.empty() || name.find('/') != std::string::npos || !std::filesystem::exists(folder, error))
        return "There is no network interface \"" + name + "\" on this computer: check SOCKCAN.INI and that the "
               "adapter is plugged in";
    if (ReadNumber(folder / "type") != kCanType) return "The network interface \"" + name + "\" is not a CAN interface";
    const auto flags = ReadNumber(folder / "flags");
    // Unreadable flags are not reported as down; only a readable value with the up bit clear is.
    if (flags && (*flags & kInterfaceUp) == 0)
        return "The CAN interface \"" + name + "\" is down: bring it up at 1 Mbit/s with \"sudo ip link set " + name +
               " up type can bitrate 1000000\"";
    return std::nullopt;
}

}  // namespace sockcan
