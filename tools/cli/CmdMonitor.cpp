// monitor: every frame on the bus in the frame debugger's line format, and with
// --candump every frame in can-utils' log format as well, until interrupted.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>

#include "Commands.h"
#include "ExitStatus.h"
#include "Report.h"
#include "Session.h"
#include "StopSignal.h"
#include "app/OutputFile.h"
#include "app/settings/Settings.h"
#include "app/tools/CandumpLine.h"
#include "app/tools/FrameCapture.h"
#include "app/tools/FrameMasks.h"
#include "app/tools/FrameMonitorLine.h"

namespace tessaline::cli {

namespace {

// candump's name for the interface a frame came through; SocketCAN's is its own.
constexpr const char* kInterfaceName = "can0";
// How often the capture is written out: often enough that a pipe sees lines at
// once, seldom enough that a flood goes out in large writes.
constexpr auto kWritePeriod = std::chrono::milliseconds(20);
constexpr std::size_t kSlice = 4096;

std::optional<std::uint8_t> ParseMask(const std::string& text, bool& ok) {
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    int consumed = 0;
    ok = text.size() <= 2 && std::sscanf(text.c_str(), "%2x%n", &value, &consumed) == 1 &&
         consumed == static_cast<int>(text.size());
    return static_cast<std::uint8_t>(value);
}

nlohmann::json FrameRecord(const CapturedFrame& captured, const std::string& line) {
    char id[16];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(captured.frame.Id));
    std::string data;
    for (int i = 0; i < std::min<int>(captured.frame.Dlc, 8); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", captured.frame.Data[i]);
        data += byte;
    }
    return {{"time", static_cast<double>(captured.wallMicros) / 1e6},
            {"direction", captured.direction == FrameDirection::Sent ? "sent" : "received"},
            {"id", id},
            {"remote", (captured.frame.FrameFormat & UCAN_FORMAT_REMOTE) != 0},
            {"dlc", captured.frame.Dlc},
            {"data", data},
            {"line", line}};
}

}  // namespace

int RunMonitor(const Context& context, const MonitorOptions& options) {
    if (const int status = RequireLevel(context.level, AccessLevel::Advanced, "monitor")) return status;
    FrameMasks masks;
    bool ok = true;
    masks.source = ParseMask(options.source, ok);
    if (ok) masks.destination = ParseMask(options.dest, ok);
    if (ok) masks.reg = ParseMask(options.reg, ok);
    if (!ok) return Fail(kBadArgument, "a mask is one or two hexadecimal digits");
    // "-" puts the candump log alone on standard output.
    const bool candumpOnOutput = options.candump == "-";
    OutputFile candump;
    if (!options.candump.empty() && !candumpOnOutput) {
        if (const auto error = candump.Open(options.candump)) return Fail(kFileError, error->text);
    }
    const bool logging = candump.IsOpen() || candumpOnOutput;
    const std::string interface =
        context.common.connection == kSocketCanConnection && !context.common.port.empty() ? context.common.port
                                                                                           : kInterfaceName;

    FrameCapture capture;
    Session session(context.common);
    session.User().AttachCapture(&capture);
    if (const int status = session.Connect(false); status != kSuccess) return status;

    Workbench& bench = session.Bench();
    const auto end = RunEnd(options.seconds);
    std::vector<CapturedFrame> batch;
    std::string lines;
    std::string logLines;
    std::optional<FileError> logFailure;
    bool outputFailed = false;
    // Written out in slices, so that the text of a large batch does not grow while a
    // flood arrives.
    const auto writeSlice = [&](std::size_t first, std::size_t last) {
        lines.clear();
        logLines.clear();
        for (std::size_t i = first; i < last; ++i) {
            const CapturedFrame& captured = batch[i];
            if (logging) {
                AppendCandumpLine(logLines, captured.frame, captured.wallMicros, interface);
                logLines += '\n';
            }
            if (candumpOnOutput || !PassesFrameMasks(captured.frame, masks)) continue;
            if (context.common.json) {
                const std::string line = FrameMonitorLine(captured.frame, captured.direction);
                lines += FrameRecord(captured, line).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            } else {
                AppendFrameMonitorLine(lines, captured.frame, captured.direction);
            }
            lines += '\n';
        }
        PrintBytes(candumpOnOutput ? logLines : lines);
        if (candump.IsOpen() && !logFailure) logFailure = candump.Write(logLines);
    };
    const auto writeOut = [&] {
        capture.TakeAll(batch);
        for (std::size_t first = 0; first < batch.size(); first += kSlice) {
            writeSlice(first, std::min(batch.size(), first + kSlice));
        }
        outputFailed = !FlushOutput();
    };
    while (!StopRequested() && std::chrono::steady_clock::now() < end && !outputFailed && !logFailure) {
        // Under a flood the next slices are waiting already.
        session.Tick(batch.size() < kSlice ? kWritePeriod : std::chrono::milliseconds(0));
        writeOut();
    }
    // The figures cover the capture itself: frames that arrive while the adapter
    // closes are neither written nor counted.
    session.User().AttachCapture(nullptr);
    const ReceiveCounters counters = bench.Counters();
    writeOut();
    bench.Disconnect();
    if (!logFailure) logFailure = candump.Close();
    std::cerr << "frames captured: " << capture.Captured() << " (" << counters.received
              << " received); dropped: capture queue " << capture.Dropped() << ", RxQueue "
              << counters.rxQueueDropped << ", ErrorQueue " << counters.errorQueueDropped << std::endl;
    if (outputFailed) return FailOutput();
    if (logFailure) return Fail(kFileError, logFailure->text);
    return kSuccess;
}

}  // namespace tessaline::cli
