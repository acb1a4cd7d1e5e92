/*
 * Uploads the transfer buffer to register 7 in chunks of at most 8 bytes. Each acknowledgement
 * counts the chunk it answers and sends the next one. The empty chunk that follows the data ends
 * the upload once it is acknowledged, while an acknowledgement carrying R means the device
 * refused.
 */
#include "app/buslink/uCANwrProcess.h"

#include <algorithm>

#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"

namespace tessaline {

namespace {

// Only the first chunk also carries R.
constexpr std::uint8_t kFirstChunkFlags = fl::R | fl::N | fl::W;
constexpr std::uint8_t kChunkFlags = fl::N | fl::W;

}  // namespace

CANwrProcess::CANwrProcess(TransferPath path, std::uint8_t nodeAddress)
    : TransferWorker(path, nodeAddress, reg::DataFile, kUploadIdleTimeout, kUploadTotalTimeout) {
    Start();
}

CANwrProcess::~CANwrProcess() { Stop(); }

TransferResult CANwrProcess::Execute() {
    ReceiveDispatch& dispatch = path_.dispatch;
    const TransferBuffer& buffer = path_.buffer;
    const ReceiveMode savedMode = dispatch.Mode();
    dispatch.SetReceiveMode(ReceiveMode::OneRegister, nullptr, nullptr, reg::DataFile);
    dispatch.ClearRxQueue();

    std::size_t sent = 0;
    std::uint8_t chunk = 0;  // size of the chunk sent last
    const auto sendChunk = [&](std::uint8_t flags) {
        // The size is whatever is left, up to 8. A 20-byte buffer goes out as 8, 8 and 4, then 0
        // once sent reaches the size; an empty buffer sends a 0 chunk first.
        chunk = static_cast<std::uint8_t>(std::min<std::size_t>(8, buffer.size() - sent));
        // Zeroed, so the bytes beyond a short chunk go out as 0.
        std::uint8_t data[8] = {};
        std::copy_n(buffer.begin() + static_cast<std::ptrdiff_t>(sent), chunk, data);
        path_.link.SendFrame(kWorkbenchPriority, node_, kPcNode, reg::DataFile, flags, chunk, data);
        sent += chunk;
    };

    StartDeadlines();
    sendChunk(kFirstChunkFlags);
    TransferResult result = TransferResult::Done;
    const bool ended = Pump([&](const CanFrame& frame) {
        // Acknowledgements are recognised by their addresses and register alone.
        if (FrameDest(frame) != kPcNode || FrameSource(frame) != node_ || FrameReg(frame) != reg::DataFile) {
            return true;
        }
        if ((FrameFlags(frame) & fl::R) != 0) {
            result = TransferResult::Refused;
            return false;
        }
        // The chunk just acknowledged is counted before the end test; a 0 chunk adds nothing.
        CountBytesMoved(chunk);
        if (chunk == 0) return false;
        // The idle deadline moves only when another chunk goes out.
        RestartIdleDeadline();
        sendChunk(kChunkFlags);
        return true;
    });
    // A deadline overrides Refused and Done.
    if (!ended) result = TransferResult::TimedOut;
    dispatch.RestoreReceiveMode(savedMode);
    return result;
}

}  // namespace tessaline
