// CANwrProcess: uploads the transfer buffer to register 7 of a device in
// acknowledged chunks, closed by an empty chunk.
#pragma once

#include <chrono>
#include <cstddef>

#include "app/buslink/TransferWorker.h"

namespace tessaline {

inline constexpr std::chrono::seconds kUploadIdleTimeout{2};
inline constexpr std::chrono::seconds kUploadTotalTimeout{30};

// The largest block an upload can carry before its total time-out, even with the
// bus to itself: at 1 Mbit/s every 8-byte chunk takes at least 204 bit times, its
// frame (134 bits with the gap after it) and the acknowledgement (70). That is
// 147058 chunks in 30 s, 1176464 bytes; a larger file can never be stored.
inline constexpr std::size_t kChunkBitTimes = 134 + 70;
inline constexpr std::size_t kLargestUploadBlock =
    static_cast<std::size_t>(std::chrono::microseconds(kUploadTotalTimeout).count()) / kChunkBitTimes * 8;

class CANwrProcess final : public TransferWorker {
public:
    // Starts the upload at once; the buffer must hold the whole block.
    CANwrProcess(TransferPath path, std::uint8_t node);
    ~CANwrProcess() override;

private:
    TransferResult Execute() override;
};

}  // namespace tessaline
