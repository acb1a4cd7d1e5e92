// errors: the active errors of every device, or the whole catalogue of their
// error lists.
#include <chrono>
#include <map>
#include <set>

#include "Commands.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"
#include "StopSignal.h"
#include "Targets.h"
#include "app/monitor/DeviceErrors.h"

namespace tessaline::cli {

namespace {

// A device sends its error set once its error list is loaded; a second of silence
// after the last one that reported ends the wait.
constexpr auto kReportSilence = std::chrono::seconds(1);

void CollectReports(Session& session) {
    Workbench& bench = session.Bench();
    auto deadline = std::chrono::steady_clock::now() + kReportSilence;
    std::map<std::uint8_t, std::uint32_t> seen;
    for (const DeviceEntry& device : bench.Devices()) seen[device.id] = bench.ErrorReportCount(device.id);
    std::set<std::uint8_t> reported;
    while (std::chrono::steady_clock::now() < deadline && reported.size() < seen.size() && !StopRequested()) {
        session.Tick(std::chrono::milliseconds(50));  // hands the worker's reports to the device table
        for (const auto& [id, before] : seen) {
            if (bench.ErrorReportCount(id) != before && reported.insert(id).second) {
                deadline = std::chrono::steady_clock::now() + kReportSilence;
            }
        }
    }
}

}  // namespace

int RunErrors(const Context& context, bool all) {
    Session session(context.common);
    // The errors are this command's records: not notes besides.
    session.User().ShowDeviceErrors(false);
    if (const int status = session.Connect(); status != kSuccess) return status;
    Workbench& bench = session.Bench();
    std::vector<std::uint8_t> ids;
    for (const DeviceEntry& device : bench.Devices()) ids.push_back(device.id);
    const int loadStatus = session.Load(ids, true);
    if (IsInterruption(loadStatus)) return loadStatus;
    const bool json = context.common.json;
    if (all) {
        for (const ErrItemType& record : bench.Errors()) {
            const std::string device = TrimmedName(DeviceName(bench.Devices(), record.deviceId));
            PrintRecord(json,
                        {{"id", record.deviceId}, {"device", device}, {"mask", record.errorMask},
                         {"name", record.errorName}, {"text", record.errorText}},
                        std::to_string(record.deviceId) + ' ' + device + ": " + ErrorCatalogueLine(record));
        }
        return loadStatus;
    }
    CollectReports(session);
    if (StopRequested()) return InterruptedStatus();
    for (const DeviceEntry& entry : bench.Devices()) {
        const std::string device = TrimmedName(entry.name);
        for (const ErrItemType* record : ErrorRecordsFor(bench.Errors(), entry.id, entry.errorMask)) {
            PrintRecord(json,
                        {{"id", entry.id}, {"device", device}, {"mask", record->errorMask},
                         {"name", record->errorName}, {"text", record->errorText}},
                        std::to_string(entry.id) + ' ' + device + ": " + ErrorReportLine(*record));
        }
    }
    return loadStatus;
}

}  // namespace tessaline::cli
