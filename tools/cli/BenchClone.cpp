/*
 * Turns a list of cloned devices into an ordered JSON bench file of the form {"devices": [...]},
 * one object per device in the given order. DeviceOf writes only the optional fields that are
 * present, with blocks as hexadecimal text under a "block" key. It adds a "faults" object for a
 * menu list, error list or register read the unit did not give.
 */
#include "BenchClone.h"

#include <cstdio>
#include <variant>

namespace tessaline::cli {

namespace {

using Json = nlohmann::ordered_json;

// "3A 7C 08": the bytes in hexadecimal, as the bench file writes blocks.
std::string Hex(const TransferBuffer& bytes) {
    std::string text;
    // Two digits plus a separator per byte: three bytes give "3A 7C 08", 8 characters.
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t byte : bytes) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        // A space goes before every byte but the first, so none trails.
        if (!text.empty()) text += ' ';
        text += pair;
    }
    return text;
}

Json SentBlock(const TransferBuffer& block) { return Json{{"block", Hex(block)}}; }

Json ValueOf(const TaggedValue& value) {
    if (const auto* integer = std::get_if<std::int64_t>(&value)) return *integer;
    if (const auto* number = std::get_if<double>(&value)) return *number;
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return nullptr;
}

Json DeviceOf(const ClonedDevice& device) {
    Json object{{"address", device.id}, {"name", device.name}};
    if (device.listenPeriodMs) object["listenPeriodMs"] = *device.listenPeriodMs;
    if (device.menuList) object["menuList"] = SentBlock(*device.menuList);
    // Register values are written only alongside a menu list, keyed by decimal register number, so
    // register 5 becomes "5".
    if (device.menuList && !device.values.empty()) {
        Json values = Json::object();
        for (const auto& [reg, value] : device.values) values[std::to_string(reg)] = ValueOf(value);
        object["values"] = values;
    }
    if (device.errorList) object["errorList"] = SentBlock(*device.errorList);
    if (device.errors) object["initialErrors"] = *device.errors;
    if (device.dataFile) object["dataFile"] = SentBlock(*device.dataFile);
    // What the unit did not give is missing on the clone as well.
    Json faults = Json::object();
    if (!device.menuList) faults["noMenuList"] = true;
    if (!device.errorList) faults["noErrorList"] = true;
    if (device.answeredNoRead) faults["noValues"] = true;
    // The key is left out when nothing is missing.
    if (!faults.empty()) object["faults"] = faults;
    return object;
}

}  // namespace

nlohmann::ordered_json BenchFileOf(const std::vector<ClonedDevice>& devices) {
    Json list = Json::array();
    for (const ClonedDevice& device : devices) list.push_back(DeviceOf(device));
    return Json{{"devices", list}};
}

}  // namespace tessaline::cli
