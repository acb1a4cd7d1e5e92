// CANprocess: downloads one block from a device in acknowledged chunks.
#pragma once

#include "app/buslink/TransferWorker.h"

namespace tessaline {

// The block a download fetches, with its register and time-outs.
enum class DownloadKind : std::uint8_t {
    ErrorList = 0,  // register 4, 1 s idle, 10 s total
    MenuList = 1,   // register 1, 2 s idle, 15 s total
    DataFile = 4,   // register 7, 2 s idle, 30 s total
};

// The register of a kind and its time-outs: idle from the last chunk that moved the
// download on, total from the request.
struct DownloadSetup {
    std::uint8_t reg;
    std::chrono::milliseconds idle;
    std::chrono::milliseconds total;
};
DownloadSetup SetupOf(DownloadKind kind);

class CANprocess final : public TransferWorker {
public:
    // Starts the download at once.
    CANprocess(TransferPath path, std::uint8_t node, DownloadKind kind);
    ~CANprocess() override;

private:
    TransferResult Execute() override;
};

}  // namespace tessaline
