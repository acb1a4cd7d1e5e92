// clone-bench: the instruments on the bus as a virtual bench file, so that
// virtual-bench --bench FILE plays them: address, name, menu and error list as
// they sent them, current register values, data file (at Service level) and the
// period of their listened values.
#include <algorithm>
#include <chrono>
#include <map>

#include "BenchClone.h"
#include "Commands.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"
#include "StopSignal.h"
#include "Targets.h"
#include "app/AtomicFile.h"
#include "app/buslink/FrameId.h"
#include "app/tools/FrameCapture.h"

namespace tessaline::cli {

namespace {

using Micros = std::int64_t;

// Values of one listened register per device, until this many have come from
// each or the wait is over: enough to average the periods of a real device.
constexpr std::size_t kListenSamples = 5;
constexpr auto kLongestListen = std::chrono::milliseconds(1500);
constexpr int kShortestPeriodMs = 10;

// Listens to the first register of each device that answered its read, and takes
// the median time between its values, in whole milliseconds, so that one value
// held up on its way does not count; devices that sent fewer than three values
// get none.
std::map<std::uint8_t, int> ListenPeriods(Session& session, const std::vector<std::uint8_t>& ids) {
    Workbench& bench = session.Bench();
    std::map<std::uint8_t, MenuItemType*> listened;
    for (const std::uint8_t id : ids) {
        const auto first = std::find_if(bench.Items().begin(), bench.Items().end(), [id](const auto& item) {
            return item->deviceId == id && item->regId <= 127 && item->ValueKnown();
        });
        if (first != bench.Items().end()) listened[id] = first->get();
    }
    FrameCapture capture;
    session.User().AttachCapture(&capture);
    for (const auto& [id, item] : listened) bench.StartListening(*item);
    std::map<std::uint8_t, std::vector<Micros>> arrivals;
    std::vector<CapturedFrame> batch;
    const auto end = std::chrono::steady_clock::now() + kLongestListen;
    const auto enough = [&] {
        return std::all_of(listened.begin(), listened.end(),
                           [&](const auto& entry) { return arrivals[entry.first].size() >= kListenSamples; });
    };
    while (!enough() && std::chrono::steady_clock::now() < end && !StopRequested()) {
        session.Tick(std::chrono::milliseconds(20));
        capture.TakeAll(batch);
        for (const CapturedFrame& seen : batch) {
            const auto found = listened.find(FrameSource(seen.frame));
            if (seen.direction != FrameDirection::Received || found == listened.end()) continue;
            const MenuItemType& item = *found->second;
            if (seen.frame.Dlc > 0 && FrameMatches(seen.frame, kPcNode, item.deviceId, item.regId)) {
                arrivals[item.deviceId].push_back(seen.wallMicros);
            }
        }
    }
    for (const auto& [id, item] : listened) bench.StopListening(item);
    session.User().AttachCapture(nullptr);

    std::map<std::uint8_t, int> periods;
    for (const auto& [id, times] : arrivals) {
        if (times.size() < 3) continue;
        std::vector<Micros> gaps;
        for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
        const Micros median = gaps[gaps.size() / 2];
        periods[id] = std::max(kShortestPeriodMs, static_cast<int>((median + 500) / 1000));
    }
    return periods;
}

ClonedDevice CloneOf(Workbench& bench, const DeviceEntry& device, const std::vector<std::uint8_t>& timedOut) {
    ClonedDevice clone;
    clone.id = device.id;
    clone.name = TrimmedName(device.name);
    const auto blocks = bench.Capture().Blocks().find(device.id);
    if (blocks != bench.Capture().Blocks().end()) {
        clone.menuList = blocks->second.menuList;
        clone.errorList = blocks->second.errorList;
    }
    for (const auto& item : bench.Items()) {
        if (item->deviceId == device.id && item->regId <= 127 && item->ValueKnown()) {
            clone.values.emplace_back(item->regId, item->Value());
        }
    }
    clone.answeredNoRead =
        clone.values.empty() && std::find(timedOut.begin(), timedOut.end(), device.id) != timedOut.end();
    return clone;
}

}  // namespace

int RunCloneBench(const Context& context, const std::vector<std::string>& devices, const std::string& out) {
    Session session(context.common);
    std::vector<std::uint8_t> ids;
    if (const int status = session.ConnectTo(devices, ids, true); status != kSuccess) return status;
    Workbench& bench = session.Bench();
    const int loadStatus = session.Load(ids);
    if (IsInterruption(loadStatus)) return loadStatus;
    const int readStatus = session.ReadAll();
    if (IsInterruption(readStatus)) return readStatus;
    const std::vector<std::uint8_t> timedOut = bench.AnswerRead().TimedOut();
    std::vector<ClonedDevice> clones;
    for (const std::uint8_t id : ids) {
        clones.push_back(CloneOf(bench, *FindDevice(bench.Devices(), {id, {}}).found, timedOut));
    }
    if (context.level >= AccessLevel::Service) {
        for (ClonedDevice& clone : clones) {
            if (!bench.GetDataFile(clone.id)) continue;
            if (!session.RunUntilRest()) return InterruptedStatus();
            const auto& outcome = bench.DataFile().Last();
            // A device without a data file sends an empty block.
            if (outcome && outcome->result == TransferResult::Done && !bench.TransferBlock().empty()) {
                clone.dataFile = bench.TransferBlock();
            }
        }
    }
    const auto periods = ListenPeriods(session, ids);
    if (StopRequested()) return InterruptedStatus();
    for (ClonedDevice& clone : clones) {
        if (const auto period = periods.find(clone.id); period != periods.end()) clone.listenPeriodMs = period->second;
        // A device reports its error bits once its error list is loaded; by now they are in.
        if (bench.ErrorReportCount(clone.id) > 0) {
            clone.errors = FindDevice(bench.Devices(), {clone.id, {}}).found->errorMask;
        }
    }

    const int status = loadStatus != kSuccess ? loadStatus : readStatus;
    const std::string file = BenchFileOf(clones).dump(2) + "\n";
    // On standard output the bench file is all there is: no record follows it.
    if (out == "-") {
        PrintBytes(file);
        return status;
    }
    if (const auto error = ReplaceFileAtomically(out, file)) return Fail(kFileError, error->text);
    for (const ClonedDevice& clone : clones) {
        nlohmann::json record = {{"id", clone.id}, {"name", clone.name}, {"registers", clone.values.size()}};
        std::string text = std::to_string(clone.id) + ' ' + clone.name + ": " + std::to_string(clone.values.size()) +
                           " register values";
        if (clone.listenPeriodMs) {
            record["listenPeriodMs"] = *clone.listenPeriodMs;
            text += ", listen period " + std::to_string(*clone.listenPeriodMs) + " ms";
        }
        if (clone.dataFile) {
            record["dataFileBytes"] = clone.dataFile->size();
            text += ", data file " + std::to_string(clone.dataFile->size()) + " bytes";
        }
        PrintRecord(context.common.json, record, text);
    }
    return status;
}

}  // namespace tessaline::cli
