// set-id and set-name: the ID programmer's two commands on a device of the scan.
// The device does not confirm; its new address or name shows at the next scan.
#include "Commands.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"
#include "Targets.h"
#include "app/tools/IdProgrammer.h"

namespace tessaline::cli {

namespace {

using Program = std::optional<std::string> (Workbench::*)(std::uint8_t, std::string_view);

// The typed value is checked before the bus is touched, as for no device at all,
// and again for the device the scan found (a new ID equal to its own is refused).
int RunProgrammer(const Context& context, const char* command, const std::string& device, const std::string& typed,
                  const ProgrammerCommand& precheck, Program program) {
    if (const int status = RequireLevel(context.level, AccessLevel::Advanced, command)) return status;
    const auto arg = ParseDeviceArg(device);
    if (!arg) return Fail(kBadArgument, "no such device: " + device);
    if (precheck.refusal) return Fail(kBadArgument, *precheck.refusal);
    Session session(context.common);
    if (const int status = session.Connect(); status != kSuccess) return status;
    const DeviceEntry* entry = FindDevice(session.Bench().Devices(), *arg);
    if (entry == nullptr) return Fail(kNoDevice, "device " + device + " did not answer the scan");
    if (const auto refusal = (session.Bench().*program)(entry->id, typed)) return Fail(kBadArgument, *refusal);
    return kSuccess;
}

}  // namespace

int RunSetId(const Context& context, const std::string& device, const std::string& newId) {
    return RunProgrammer(context, "set-id", device, newId, NewNodeAddressCommand(kNoNode, newId),
                         &Workbench::ProgramNodeAddress);
}

int RunSetName(const Context& context, const std::string& device, const std::string& name) {
    return RunProgrammer(context, "set-name", device, name, NewNameCommand(kNoNode, name),
                         &Workbench::ProgramName);
}

}  // namespace tessaline::cli
