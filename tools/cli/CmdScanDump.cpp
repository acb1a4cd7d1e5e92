// scan and dump.
#include "Commands.h"
#include "ExitStatus.h"
#include "Found.h"
#include "Report.h"
#include "Session.h"
#include "Targets.h"
#include "app/menus/ValueText.h"

namespace tessaline::cli {

namespace {

// One JSON record per register, as get prints it; a value that never arrived is null.
void PrintRegisterRecords(const ItemList& items) {
    for (const auto& item : items) {
        // Group headers are skipped, so only registers become records.
        if (item->IsGroupHeader()) continue;
        nlohmann::json record = {{"id", item->deviceId},   {"device", TrimmedName(item->deviceName)},
                                 {"register", item->regId}, {"name", item->name},
                                 {"value", nullptr},        {"unit", item->unit}};
        // The value stays null unless the device sent one, so a register that never arrived still
        // gets its record.
        if (item->ValueKnown()) record["value"] = ValueText(*item, item->Value());
        // Always printed as JSON with an empty text line; this is only called when --json is set.
        PrintRecord(true, record, {});
    }
}

}  // namespace

// The scan happens inside Connect; each device it found is printed as its ID and trimmed name.
int RunScan(const Context& context) {
    Session session(context.common);
    if (const int status = session.Connect(); status != kSuccess) return status;
    for (const DeviceEntry& device : session.Bench().Devices()) {
        const std::string name = TrimmedName(device.name);
        PrintRecord(context.common.json, {{"id", device.id}, {"name", name}}, std::to_string(device.id) + ' ' + name);
    }
    return kSuccess;
}

int RunDump(const Context& context, const std::vector<std::string>& devices, const std::string& out) {
    Session session(context.common);
    std::vector<std::uint8_t> ids;
    // ConnectTo fills ids with the devices chosen by the arguments, or every device when none are
    // given.
    if (const int status = session.ConnectTo(devices, ids); status != kSuccess) return status;
    // A device that failed leaves the others to be written; the status names it.
    const int loadStatus = session.Load(ids);
    // Only an interruption stops early; a load or read failure still lets the output be written.
    if (IsInterruption(loadStatus)) return loadStatus;
    const int readStatus = session.ReadAll();
    if (IsInterruption(readStatus)) return readStatus;
    const ItemList& items = session.Bench().Items();
    // In JSON mode the records take standard output, so the CSV goes there only in text mode; a
    // named file gets the CSV in either mode.
    if (context.common.json) PrintRegisterRecords(items);
    if (out.empty() || out == "-") {
        if (!context.common.json) PrintBytes(session.Bench().CsvFileText());
    } else if (const auto error = session.Bench().SaveCsv(out)) {
        return Fail(kFileError, *error);
    }
    // A load failure wins over a read failure: if loading failed for one device and every read
    // succeeded, the load status is returned.
    return loadStatus != kSuccess ? loadStatus : readStatus;
}

}  // namespace tessaline::cli
