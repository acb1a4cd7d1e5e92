// "Get data file" and "Set data file" as a procedure driven by Tick, so a window's
// timer or a tool's loop keeps running while the block moves: the transfer runs on
// its worker, Tick notices its end and adds the event row that closes it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/UserPort.h"
#include "app/buslink/TransferWorker.h"
#include "app/tools/DataFileCheck.h"

namespace tessaline {

class DataFileTransfer {
public:
    enum class Direction : std::uint8_t { Get, Set };

    // How the last transfer ended.
    struct Outcome {
        Direction direction = Direction::Get;
        TransferResult result = TransferResult::Done;
        DataBlockCheck check = DataBlockCheck::Valid;  // of the block fetched, for Get
        DataFileEvent event;                           // the row added
    };

    DataFileTransfer(UserPort& user, TransferPath path) : user_(user), path_(path) {}
    ~DataFileTransfer();
    DataFileTransfer(const DataFileTransfer&) = delete;
    DataFileTransfer& operator=(const DataFileTransfer&) = delete;

    // Adds "Getting data file..." and starts fetching the device's block into the
    // transfer buffer.
    void StartGet(std::uint8_t device);
    // Puts block in the transfer buffer and sends it. A block that fails its check
    // is shown as an error ("File is Empty", "Crc error!") and nothing is sent: false.
    bool StartSet(std::uint8_t device, TransferBuffer block);
    // Ends the procedure once the worker is done: its event row, then Last().
    void Tick();

    bool Running() const { return worker_ != nullptr; }
    void WaitForEnd(std::chrono::milliseconds timeout) const;
    // Payload bytes moved by the running transfer, and the size of a block being sent
    // (0 while fetching: the device does not announce it).
    std::size_t BytesMoved() const { return worker_ ? worker_->BytesMoved() : 0; }
    std::size_t BytesToMove() const { return running_ == Direction::Set ? path_.buffer.size() : 0; }
    const std::optional<Outcome>& Last() const { return last_; }

private:
    UserPort& user_;
    TransferPath path_;
    std::uint8_t device_ = 0;
    Direction running_ = Direction::Get;
    std::unique_ptr<TransferWorker> worker_;
    std::optional<Outcome> last_;
};

}  // namespace tessaline
