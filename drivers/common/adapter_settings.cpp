#include "adapter_settings.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace ucan {

namespace {

constexpr std::string_view kBitRateKey = "baud=";
// Files of this format have always been read in pieces of this many characters.
constexpr std::size_t kPieceLength = 59;

void ParseBitRate(std::string_view value, std::uint32_t& bitRate) {
    const auto digits = value.find_first_not_of(" \t");
    if (digits == std::string_view::npos) return;
    std::uint32_t parsed = 0;
    const char* first = value.data() + digits;
    const auto [end, error] = std::from_chars(first, value.data() + value.size(), parsed);
    // A rate of 0 would hang up the line; it counts as no number at all.
    if (error == std::errc() && end != first && parsed > 0) bitRate = parsed;
}

void ApplyLine(std::string_view line, std::string_view deviceAssignment, AdapterSettings& settings) {
    for (std::size_t offset = 0; offset < line.size(); offset += kPieceLength) {
        const std::string_view piece = line.substr(offset, kPieceLength);
        if (piece.starts_with(deviceAssignment)) {
            // Device paths are longer than a piece: the value runs to the end of the line.
            settings.device = std::string(WithoutDevicePrefix(line.substr(offset + deviceAssignment.size())));
            return;
        }
        if (piece.starts_with(kBitRateKey)) ParseBitRate(piece.substr(kBitRateKey.size()), settings.bitRate);
    }
}

}  // namespace

AdapterSettings ParseAdapterSettings(std::string_view text, std::string_view deviceKey, AdapterSettings defaults) {
    const std::string deviceAssignment = std::string(deviceKey) + "=";
    AdapterSettings settings = std::move(defaults);
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        ApplyLine(line, deviceAssignment, settings);
    }
    return settings;
}

AdapterSettings ReadAdapterSettings(const char* fileName, std::string_view deviceKey, AdapterSettings defaults) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) return defaults;
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return ParseAdapterSettings(text, deviceKey, std::move(defaults));
}

}  // namespace ucan
