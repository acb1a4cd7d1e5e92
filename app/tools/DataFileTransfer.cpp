/*
 * Runs one transfer at a time on a worker object and closes it from Tick. A Start method records
 * the device and direction, clears the last outcome, adds the opening event row and creates the
 * worker. Tick is called repeatedly by the owner and does nothing until the worker is Finished; it
 * then collects the result, checks a fetched block and adds the closing row. Both directions share
 * path_, whose buffer receives a fetched block or holds the block being sent.
 */
#include "app/tools/DataFileTransfer.h"

#include <utility>

#include "app/buslink/uCANprocess.h"
#include "app/buslink/uCANwrProcess.h"

namespace tessaline {

namespace {

// Refused has no case of its own here: it leaves the switch and reports "Bad file type!".
DataFileEvent SetDataFileEvent(TransferResult result) {
    switch (result) {
        case TransferResult::Done: return {kEventSuccess, "File stored"};
        case TransferResult::TimedOut: return {kEventError, "File send error!"};
        case TransferResult::Refused: break;
    }
    return {kEventError, "Bad file type!"};
}

}  // namespace

DataFileTransfer::~DataFileTransfer() = default;

void DataFileTransfer::StartGet(std::uint8_t device) {
    // A StartGet during a running transfer is ignored without a word, whereas StartSet reports the
    // same case by returning false.
    if (Running()) return;
    device_ = device;
    running_ = Direction::Get;
    last_.reset();
    user_.AddEvent(kEventSuccess, device, "Getting data file...");
    worker_ = std::make_unique<CANprocess>(path_, device, DownloadKind::DataFile);
}

bool DataFileTransfer::StartSet(std::uint8_t device, TransferBuffer block) {
    if (Running()) return false;
    // The block is checked before any member changes, so a refused Set leaves the previous
    // transfer's state, including Last(), as it was.
    if (const auto refusal = SetDataFileRefusal(CheckDataBlock(block))) {
        user_.ShowError(*refusal);
        return false;
    }
    path_.buffer = std::move(block);
    device_ = device;
    running_ = Direction::Set;
    last_.reset();
    user_.AddEvent(kEventSuccess, device, "File sending...");
    worker_ = std::make_unique<CANwrProcess>(path_, device);
    return true;
}

void DataFileTransfer::Tick() {
    if (!worker_ || !worker_->Finished()) return;
    Outcome outcome;
    outcome.direction = running_;
    // WaitFor is reached only once Finished is true, so Tick does not hold up the caller's loop.
    outcome.result = worker_->WaitFor();
    // Dropping the worker makes Running() false again, so the next Start is accepted.
    worker_.reset();
    if (running_ == Direction::Get) {
        // The fetched block is checked even when the result is not Done; GetDataFileEvent then
        // reports it as empty whatever the check says.
        outcome.check = CheckDataBlock(path_.buffer);
        outcome.event = GetDataFileEvent(outcome.result == TransferResult::Done, outcome.check);
    } else {
        outcome.event = SetDataFileEvent(outcome.result);
    }
    user_.AddEvent(outcome.event.status, device_, outcome.event.text);
    last_ = std::move(outcome);
}

void DataFileTransfer::WaitForEnd(std::chrono::milliseconds timeout) const {
    // Waits at most timeout and does nothing when no transfer runs; it does not call Tick, so the
    // closing row still needs a Tick afterwards.
    if (worker_) worker_->WaitUntilFinished(timeout);
}

}  // namespace tessaline
