// watch: every value of one device's registers as it arrives, as the watch view
// shows it, optionally with the ".ASC" log of "Log to file", until interrupted.
#include <chrono>
#include <string>
#include <vector>

#include "Commands.h"
#include "ExitStatus.h"
#include "Found.h"
#include "Report.h"
#include "Session.h"
#include "StopSignal.h"
#include "Targets.h"
#include "app/menus/Rights.h"
#include "app/monitor/WatchList.h"

namespace tessaline::cli {

namespace {

// The longest wait for a value: the loop wakes at once when the watch worker hands
// values over, this only bounds how late the end of the run is noticed.
constexpr auto kWaitForValues = std::chrono::milliseconds(50);

void PrintArrival(const Context& context, const WatchArrival& arrival, const MenuItemType& item) {
    PrintRecord(context.common.json,
                {{"time", arrival.time}, {"row", arrival.row + 1}, {"id", item.deviceId}, {"register", item.regId},
                 {"name", item.name}, {"value", arrival.value}, {"unit", item.unit}},
                arrival.time + ' ' + std::to_string(arrival.row + 1) + ' ' + arrival.value +
                    (item.unit.empty() ? "" : ' ' + item.unit));
}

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
    int status = kSuccess;
    const DeviceEntry* entry = ScannedDevice(session, *deviceArg, options.device, status);
    if (entry == nullptr) return status;
    const std::uint8_t id = entry->id;
    if (status = session.Load({id}); status != kSuccess) return status;
    std::vector<MenuItemType*> items;
    for (std::size_t i = 0; i < regArgs.size(); ++i) {
        MenuItemType* item = LoadedRegister(session, id, options.device, regArgs[i], options.registers[i], status);
        if (item == nullptr) return status;
        // The tree shows no register the level hides, so the window cannot watch it.
        if (!IsVisibleAt(item->rights, context.level)) {
            return Fail(kAccessLevel, "register " + options.registers[i] + " is not shown at this access level");
        }
        items.push_back(item);
    }

    bench.ShowWatch(true);
    bench.KeepWatchArrivals(true);
    // The log is open before the first row listens, so the first value printed is
    // logged too.
    if (!options.log.empty() && !bench.StartLog(options.log)) return kFileError;
    // A refusal has been shown with its reason.
    for (MenuItemType* item : items) {
        if (!bench.AddWatchItem(options.poll ? kWatchPoll : kWatchInsert, *item)) return kBadArgument;
    }

    const auto end = RunEnd(options.seconds);
    const auto printArrivals = [&] {
        for (const WatchArrival& arrival : bench.TakeWatchArrivals()) {
            if (arrival.row < items.size()) PrintArrival(context, arrival, *items[arrival.row]);
        }
        // Each line on its way as it is made, also into a pipe.
        return FlushOutput();
    };
    bool outputFailed = false;
    while (!StopRequested() && std::chrono::steady_clock::now() < end && !outputFailed) {
        session.Tick(kWaitForValues);
        outputFailed = !printArrivals();
    }
    // The rows go first and the log after them: every value printed was logged too.
    bench.ShowWatch(false);
    if (!outputFailed) outputFailed = !printArrivals();
    const auto logFailure = bench.LogWriteFailure();
    const std::uint64_t dropped = bench.WatchArrivalsDropped();
    if (dropped > 0) Note(std::to_string(dropped) + " values arrived faster than they could be printed and were dropped");
    if (outputFailed) return FailOutput();
    if (logFailure) {
        // The worker reported it when the first line was lost.
        if (session.User().Shown(*logFailure)) return kFileError;
        return Fail(kFileError, *logFailure);
    }
    return kSuccess;
}

}  // namespace tessaline::cli
