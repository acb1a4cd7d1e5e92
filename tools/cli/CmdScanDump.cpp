// scan and dump.
#include <ctime>
#include <iostream>

#include "Commands.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"
#include "Targets.h"
#include "app/menus/CsvFile.h"
#include "app/menus/CsvWriter.h"

namespace tessaline::cli {

namespace {

// The day's date as the user's system writes it short.
std::string DateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    return std::strftime(text, sizeof text, "%x", &local) > 0 ? text : "";
}

}  // namespace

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
    if (const int status = session.ConnectTo(devices, ids); status != kSuccess) return status;
    const int loadStatus = session.Load(ids);
    const int readStatus = session.ReadAll();
    const ItemList& items = session.Bench().Items();
    if (out.empty()) {
        std::cout << CsvText(items, DateText()) << std::flush;
    } else if (const auto error = SaveCsv(out, items, DateText())) {
        return Fail(kFileError, *error);
    }
    return loadStatus != kSuccess ? loadStatus : readStatus;
}

}  // namespace tessaline::cli
