/*
 * Finds FTDI adapters among the sysfs USB device folders and checks each one's device node with
 * mayOpen. A folder counts only when its idVendor, idProduct, busnum and devnum all read as
 * numbers and the vendor and product pair is in kFtdiIds. The node path under tree.nodes is then
 * built from the bus and device numbers. The first adapter whose node can't be opened yields the
 * message; if there is none, the result is nullopt.
 */
#include "usb_access.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace halvend {

namespace {

// A sysfs attribute holding one hexadecimal or decimal number.
std::optional<unsigned long> Attribute(const std::filesystem::path& file, int base) {
    std::ifstream in(file);
    std::string text;
    // A missing or empty file gives nullopt, and so does text that stoul rejects by throwing.
    if (!(in >> text)) return std::nullopt;
    try {
        return std::stoul(text, nullptr, base);
    } catch (...) {
        return std::nullopt;
    }
}

bool IsFtdiAdapter(unsigned long vendor, unsigned long product) {
    for (const UsbId& id : kFtdiIds) {
        if (id.vendor == vendor && id.product == product) return true;
    }
    return false;
}

}  // namespace

bool MayOpen(const std::filesystem::path& node) { return access(node.c_str(), R_OK | W_OK) == 0; }

std::optional<std::string> UsbPermissionProblem(const UsbTree& tree,
                                                const std::function<bool(const std::filesystem::path&)>& mayOpen) {
    std::error_code error;
    // With the error_code overload, a devices folder that can't be read gives an empty loop
    // instead of an exception, and so nullopt.
    for (const auto& entry : std::filesystem::directory_iterator(tree.devices, error)) {
        const auto vendor = Attribute(entry.path() / "idVendor", 16);
        const auto product = Attribute(entry.path() / "idProduct", 16);
        const auto bus = Attribute(entry.path() / "busnum", 10);
        const auto device = Attribute(entry.path() / "devnum", 10);
        if (!vendor || !product || !bus || !device || !IsFtdiAdapter(*vendor, *product)) continue;
        char name[16];
        // Zero-padded to three digits: bus 1, device 7 gives "001/007".
        std::snprintf(name, sizeof name, "%03lu/%03lu", *bus, *device);
        const std::filesystem::path node = tree.nodes / name;
        if (mayOpen(node)) continue;
        char id[16];
        // Four hex digits each, so the FTDI vendor and a product read as, for example,
        // "0403:6001".
        std::snprintf(id, sizeof id, "%04lx:%04lx", *vendor, *product);
        return "The USB-CAN adapter (FTDI " + std::string(id) + ") is plugged in, but this user may not open " +
               node.string() +
               ". Install the udev rule 60-halvend.rules (\"Connecting an adapter\" in the manual), then plug the "
               "adapter in again.";
    }
    return std::nullopt;
}

}  // namespace halvend
