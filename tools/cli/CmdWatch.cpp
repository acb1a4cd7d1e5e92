// watch: values of one device's registers as they arrive, as the watch view shows
// them, optionally with the ".ASC" log of "Log to file", until interrupted.
#include <chrono>
#include <string>
#include <vector>

#include "Commands.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"
#include "StopSignal.h"
#include "Targets.h"
#include "app/monitor/WatchList.h"

namespace tessaline::cli {

namespace {

constexpr auto kTimerPeriod = std::chrono::milliseconds(100);

}  // namespace

int RunWatch(const Context& context, const WatchOptions& options) {
    const auto deviceArg = ParseDeviceArg(options.device);
    if (!deviceArg) return Fail(kBadArgument, "no such device: " + options.device);
    if (options.registers.size() > WatchList::kCapacity) {
        return Fail(kBadArgument, "Maximum 8 registers can be watched at a time!");
    }
    std::vector<RegisterArg> regArgs;
    for (const std::string& reg : options.registers) {
        const auto arg = ParseRegisterArg(reg);
        if (!arg) return Fail(kBadArgument, "no such register: " + reg + " (a number from 0 to 127 or a name)");
        regArgs.push_back(*arg);
    }

    Session session(context.common);
    if (const int status = session.Connect(); status != kSuccess) return status;
    Workbench& bench = session.Bench();
    const DeviceEntry* entry = FindDevice(bench.Devices(), *deviceArg);
    if (entry == nullptr) return Fail(kNoDevice, "device " + options.device + " did not answer the scan");
    const std::uint8_t id = entry->id;
    if (const int status = session.Load({id}); status != kSuccess) return status;
    std::vector<MenuItemType*> items;
    for (std::size_t i = 0; i < regArgs.size(); ++i) {
        MenuItemType* item = FindRegister(bench.Items(), id, regArgs[i]);
        if (item == nullptr) return Fail(kBadArgument, "device " + options.device + " has no register " + options.registers[i]);
        items.push_back(item);
    }

    bench.ShowWatch(true);
    for (MenuItemType* item : items) {
        if (!bench.AddWatchItem(options.poll ? kWatchPoll : kWatchInsert, *item)) {
            return Fail(kBadArgument, session.User().LastError());
        }
    }
    if (!options.log.empty() && !bench.StartLog(options.log)) return Fail(kFileError, session.User().LastError());

    StopOnSignals();
    const auto end = RunEnd(options.seconds);
    // A row is printed when the value it shows has a new arrival time.
    std::vector<std::string> printed(items.size());
    while (!StopRequested() && std::chrono::steady_clock::now() < end) {
        session.Tick(kTimerPeriod);
        const auto& rows = bench.WatchRows();
        for (std::size_t i = 0; i < rows.size() && i < printed.size(); ++i) {
            if (rows[i].time.empty() || rows[i].time == printed[i]) continue;
            printed[i] = rows[i].time;
            const MenuItemType& item = *items[i];
            PrintRecord(context.common.json,
                        {{"time", rows[i].time}, {"row", i + 1}, {"id", item.deviceId}, {"register", item.regId},
                         {"name", item.name}, {"value", rows[i].value}, {"unit", item.unit}},
                        rows[i].time + ' ' + std::to_string(i + 1) + ' ' + rows[i].value +
                            (item.unit.empty() ? "" : ' ' + item.unit));
        }
    }
    bench.StopLog();
    bench.ShowWatch(false);
    return kSuccess;
}

}  // namespace tessaline::cli
