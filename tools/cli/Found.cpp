/*
 * Turns device and register arguments into the entries that the scan and the load produced. On
 * failure each function reports on standard error, sets the caller's status and returns nullptr,
 * so a command can simply return that status. The lookups from Targets give either one match or
 * the names of all tied matches, and those names are joined for the message.
 */
#include "Found.h"

#include "ExitStatus.h"
#include "Report.h"

namespace tessaline::cli {

namespace {

std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    // A comma goes only between names: {"A","B"} gives "A, B", and a single name gives itself.
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

}  // namespace

const DeviceEntry* ScannedDevice(Session& session, const DeviceArg& arg, const std::string& text, int& status) {
    const auto lookup = FindDevice(session.Bench().Devices(), arg);
    if (lookup.found != nullptr) return lookup.found;
    if (!lookup.ambiguous.empty()) {
        // A tie is treated as a fault of the argument, so kBadArgument. An empty ambiguous list
        // means no scanned device matched, which is kNoDevice.
        status = Fail(kBadArgument, "device name " + text + " fits several devices: " + Listed(lookup.ambiguous));
    } else {
        status = Fail(kNoDevice, "device " + text + " did not answer the scan");
    }
    return nullptr;
}

MenuItemType* LoadedRegister(Session& session, std::uint8_t device, const std::string& deviceText,
                             const RegisterArg& arg, const std::string& text, int& status) {
    const auto lookup = FindRegister(session.Bench().Items(), device, arg);
    if (lookup.found != nullptr) return lookup.found;
    if (!lookup.ambiguous.empty()) {
        status = Fail(kBadArgument, "register name " + text + " fits several registers of device " + deviceText +
                                        ": " + Listed(lookup.ambiguous));
    } else {
        status = Fail(kBadArgument, "device " + deviceText + " has no register " + text);
    }
    return nullptr;
}

}  // namespace tessaline::cli
