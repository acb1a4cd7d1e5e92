// A virtual bench file that plays the instruments of a real bus (see the virtual
// bench's BenchFile.h): each device with its blocks exactly as it sent them, so
// their check words match, and the register values, data file, listen period and
// error bits that clone-bench saw.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/MenuItemType.h"
#include "app/buslink/TransferBuffer.h"

namespace tessaline::cli {

struct ClonedDevice {
    std::uint8_t id = 0;
    std::string name;  // without its padding
    // Blocks as downloaded, check word first; none when the download timed out.
    std::optional<TransferBuffer> menuList;
    std::optional<TransferBuffer> errorList;
    std::optional<TransferBuffer> dataFile;  // none also when not fetched, or empty
    std::vector<std::pair<std::uint8_t, TaggedValue>> values;  // registers that answered, by number
    bool answeredNoRead = false;                               // its reading timed out before any answer
    std::optional<int> listenPeriodMs;
    std::optional<std::uint16_t> errors;  // the error bits it last reported
};

// The bench file, devices in the order given, keys in a fixed order.
nlohmann::ordered_json BenchFileOf(const std::vector<ClonedDevice>& devices);

}  // namespace tessaline::cli
