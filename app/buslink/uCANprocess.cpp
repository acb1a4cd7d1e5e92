/*
 * Downloads one block. SetupOf maps a kind to its register and time-outs. Execute, on the worker
 * thread, points the dispatch at that register, requests the block, and appends and acknowledges
 * each chunk until an empty frame ends it or a deadline passes. It then puts the earlier receive
 * mode back.
 */
#include "app/buslink/uCANprocess.h"

#include <algorithm>

#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"

namespace tessaline {

DownloadSetup SetupOf(DownloadKind kind) {
    using std::chrono::seconds;
    switch (kind) {
        case DownloadKind::ErrorList:
            return {reg::ErrorList, seconds(1), seconds(10)};
        case DownloadKind::MenuList:
            return {reg::MenuList, seconds(2), seconds(15)};
        case DownloadKind::DataFile:
            // Breaks to the return below, so any value not named in the switch also gets the data
            // file setup.
            break;
    }
    return {reg::DataFile, seconds(2), seconds(30)};
}

CANprocess::CANprocess(TransferPath path, std::uint8_t nodeAddress, DownloadKind kind)
    : TransferWorker(path, nodeAddress, SetupOf(kind).reg, SetupOf(kind).idle, SetupOf(kind).total) {
    // Started from the derived constructor, because the thread calls the virtual Execute.
    Start();
}

CANprocess::~CANprocess() { Stop(); }

TransferResult CANprocess::Execute() {
    ReceiveDispatch& dispatch = path_.dispatch;
    const ReceiveMode savedMode = dispatch.Mode();
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, reg_);
    // Cleared after the switch, so frames queued under the previous mode are dropped before the
    // request goes out.
    dispatch.ClearRxQueue();
    path_.buffer.clear();

    StartDeadlines();
    // The request carries R; each acknowledgement below is a plain Rtr.
    path_.link.SendFrame(kWorkbenchPriority, node_, kPcNode, reg_, fl::Rtr | fl::R);
    const bool ended = Pump([&](const CanFrame& frame) {
        if (!FrameMatches(frame, kPcNode, node_, reg_)) return true;
        // An empty frame ends the block, unless it carries R: the device asks for
        // more time, and gets it like a chunk would.
        if (frame.Dlc == 0 && (FrameFlags(frame) & fl::R) == 0) return false;
        RestartIdleDeadline();
        // Clamps Dlc to the size of Data, so a frame claiming more bytes than it holds copies only
        // what it holds.
        const std::size_t count = std::min<std::size_t>(frame.Dlc, sizeof frame.Data);
        path_.buffer.insert(path_.buffer.end(), frame.Data, frame.Data + count);
        CountBytesMoved(count);
        path_.link.SendFrame(kWorkbenchPriority, node_, kPcNode, reg_, fl::Rtr);
        return true;
    });
    dispatch.RestoreReceiveMode(savedMode);
    // Pump also returns true when the worker is released, so that case is reported as Done as
    // well.
    return ended ? TransferResult::Done : TransferResult::TimedOut;
}

}  // namespace tessaline
