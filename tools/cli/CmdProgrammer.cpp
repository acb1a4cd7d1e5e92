// set-id and set-name: the ID programmer's two commands on a device of the scan.
// The device does not confirm; its new address or name shows at the next scan.
#include "Commands.h"
#include "ExitStatus.h"
#include "Found.h"
#include "Report.h"
#include "Session.h"
#include "Targets.h"
#include "app/tools/IdProgrammer.h"

namespace tessaline::cli {

namespace {

// The typed value is checked before the bus is touched, as for no device at all,
// and again for the device the scan found (a new ID equal to its own is refused).
// Connects and finds the device; nullptr with status set.
const DeviceEntry* OpenDeviceToProgram(Session& session, const Context& context, const char* command,
                              const std::string& device, const ProgrammerCommand& precheck, int& status) {
    if ((status = RequireLevel(context.level, AccessLevel::Advanced, command)) != kSuccess) return nullptr;
    const auto arg = ParseDeviceArg(device);
    if (!arg) {
        status = Fail(kBadArgument, "no such device: " + device);
        return nullptr;
    }
    if (precheck.refusal) {
        status = Fail(kBadArgument, *precheck.refusal);
        return nullptr;
    }
    if ((status = session.Connect()) != kSuccess) return nullptr;
    return ScannedDevice(session, *arg, device, status);
}

// The event row the workbench adds, as the record of what was sent.
void PrintSent(const Context& context, const DeviceEntry& device, nlohmann::json record, const std::string& event) {
    record["id"] = device.id;
    record["device"] = TrimmedName(device.name);
    record["event"] = event;
    PrintRecord(context.common.json, record, event);
}

}  // namespace

int RunSetId(const Context& context, const std::string& device, const std::string& newId, bool force) {
    Session session(context.common);
    int status = kSuccess;
    const DeviceEntry* entry =
        OpenDeviceToProgram(session, context, "set-id", device, NewNodeAddressCommand(kNoNode, newId), status);
    if (entry == nullptr) return status;
    const ProgrammerCommand command = NewNodeAddressCommand(entry->id, newId);
    if (command.refusal) return Fail(kBadArgument, *command.refusal);
    const std::uint8_t target = command.frame.data[0];
    const auto other = FindDevice(session.Bench().Devices(), DeviceArg{target, {}});
    // Two devices on one address garble each other's answers.
    if (other.found != nullptr && !force) {
        return Fail(kBadArgument, "device " + std::to_string(target) + " " + TrimmedName(other.found->name) +
                                      " answers on ID " + std::to_string(target) +
                                      " already; --force sends the new ID all the same");
    }
    const DeviceEntry programmed = *entry;
    if (const auto refusal = session.Bench().ProgramNodeAddress(programmed.id, newId)) {
        return Fail(kBadArgument, *refusal);
    }
    PrintSent(context, programmed, {{"newId", target}}, command.eventText);
    return kSuccess;
}

int RunSetName(const Context& context, const std::string& device, const std::string& name) {
    Session session(context.common);
    int status = kSuccess;
    const DeviceEntry* entry = OpenDeviceToProgram(session, context, "set-name", device, NewNameCommand(kNoNode, name), status);
    if (entry == nullptr) return status;
    const DeviceEntry programmed = *entry;
    const ProgrammerCommand command = NewNameCommand(programmed.id, name);
    if (const auto refusal = session.Bench().ProgramName(programmed.id, name)) return Fail(kBadArgument, *refusal);
    PrintSent(context, programmed, {{"newName", name}}, command.eventText);
    return kSuccess;
}

}  // namespace tessaline::cli
