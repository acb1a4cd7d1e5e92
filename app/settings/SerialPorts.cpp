/*
 * Lists serial device paths by scanning four name groups in a fixed order. Each group is sorted
 * with NaturalLess, and the configured port is appended when it exists and was not found. A folder
 * that is missing or fails to read adds nothing and raises no exception.
 */
#include "app/settings/SerialPorts.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace tessaline {

namespace {

namespace fs = std::filesystem;

// Names that differ only in their trailing number sort by that number.
bool NaturalLess(const std::string& a, const std::string& b) {
    const auto stem = [](const std::string& s) {
        std::size_t end = s.size();
        while (end > 0 && std::isdigit(static_cast<unsigned char>(s[end - 1]))) --end;
        return end;
    };
    const std::size_t stemA = stem(a);
    const std::size_t stemB = stem(b);
    const std::string_view prefixA(a.data(), stemA);
    const std::string_view prefixB(b.data(), stemB);
    // Different stems, or a name with no trailing digits, fall back to plain string order. So
    // ttyS10 against ttyUSB0 compares as text.
    if (prefixA != prefixB || stemA == a.size() || stemB == b.size()) return a < b;
    const auto numberA = std::strtoull(a.c_str() + stemA, nullptr, 10);
    const auto numberB = std::strtoull(b.c_str() + stemB, nullptr, 10);
    // Example: ttyS2 against ttyS10 gives 2 < 10. Equal numbers such as ttyS01 and ttyS1 fall back
    // to string order, keeping the ordering strict.
    return numberA != numberB ? numberA < numberB : a < b;
}

std::vector<std::string> Matching(const fs::path& folder, std::string_view namePrefix) {
    std::vector<std::string> paths;
    std::error_code error;
    // The error_code forms do not throw. An error at opening or advancing ends the scan with the
    // entries found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        // An empty prefix matches every name, so every entry under serial/by-id is listed.
        if (entry->path().filename().string().starts_with(namePrefix)) paths.push_back(entry->path().string());
    }
    std::sort(paths.begin(), paths.end(), NaturalLess);
    return paths;
}

}  // namespace

std::vector<std::string> SerialPortChoices(const fs::path& devFolder, const std::optional<std::string>& configuredPort) {
    std::vector<std::string> ports;
    for (const auto& [folder, prefix] : {std::pair{devFolder, "ttyS"}, std::pair{devFolder, "ttyUSB"},
                                         std::pair{devFolder, "ttyACM"}, std::pair{devFolder / "serial" / "by-id", ""}}) {
        const auto found = Matching(folder, prefix);
        ports.insert(ports.end(), found.begin(), found.end());
    }
    std::error_code error;
    // The match with the listed paths is by exact text, so the same device spelled differently
    // appears twice. An exists error counts as absent.
    if (configuredPort && fs::exists(*configuredPort, error) &&
        std::find(ports.begin(), ports.end(), *configuredPort) == ports.end())
        ports.push_back(*configuredPort);
    return ports;
}

}  // namespace tessaline
