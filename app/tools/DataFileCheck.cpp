/*
 * Turns a data block's check into the texts the two commands show: the event row that ends a
 * fetch, and the refusal before a send. The empty text covers both an empty block and a fetch that
 * did not complete.
 */
#include "app/tools/DataFileCheck.h"

#include "app/UserPort.h"
#include "app/buslink/BlockCrc.h"

namespace tessaline {

namespace {

constexpr const char* kEmptyText = "File is Empty";
constexpr const char* kCrcErrorText = "Crc error!";

}  // namespace

DataBlockCheck CheckDataBlock(const TransferBuffer& block) {
    if (block.empty()) return DataBlockCheck::Empty;
    // Every non-empty block that BlockIsValid rejects counts as BadCrc, whatever the reason.
    return BlockIsValid(block) ? DataBlockCheck::Valid : DataBlockCheck::BadCrc;
}

DataFileEvent GetDataFileEvent(bool downloadCompleted, DataBlockCheck check) {
    if (!downloadCompleted || check == DataBlockCheck::Empty) return {kEventError, kEmptyText};
    if (check == DataBlockCheck::BadCrc) return {kEventError, kCrcErrorText};
    return {kEventSuccess, "File getted"};
}

std::optional<std::string> SetDataFileRefusal(DataBlockCheck check) {
    switch (check) {
        case DataBlockCheck::Empty: return kEmptyText;
        case DataBlockCheck::BadCrc: return kCrcErrorText;
        // Valid leaves the switch and gives nullopt; it is the only case in which a send may go
        // ahead.
        case DataBlockCheck::Valid: break;
    }
    return std::nullopt;
}

}  // namespace tessaline
