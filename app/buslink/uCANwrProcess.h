// CANwrProcess: uploads the transfer buffer to register 7 of a device in
// acknowledged chunks, closed by an empty chunk.
#pragma once

#include "app/buslink/TransferWorker.h"

namespace tessaline {

class CANwrProcess final : public TransferWorker {
public:
    // Starts the upload at once; the buffer must hold the whole block.
    CANwrProcess(TransferPath path, std::uint8_t node);
    ~CANwrProcess() override;

private:
    TransferResult Execute() override;
};

}  // namespace tessaline
