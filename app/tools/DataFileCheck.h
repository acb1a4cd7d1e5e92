// The check of a data file block: fetched from a device by "Get data file", or read
// from a file for "Set data file". The block is its check word (least significant
// byte first) followed by the payload; the workbench does not look into the payload.
//
//   D6 9D 61 62 63 -> Valid ("abc" with its check word)
//   00 00          -> Valid (empty payload)
//   (no bytes)     -> Empty
//   D6             -> BadCrc (too short to hold a check word)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/buslink/TransferBuffer.h"

namespace tessaline {

enum class DataBlockCheck : std::uint8_t { Valid = 0, BadCrc = 1, Empty = 2 };

DataBlockCheck CheckDataBlock(const TransferBuffer& block);

struct DataFileEvent {
    std::uint8_t status;  // kEventSuccess or kEventError
    std::string text;
};

// The event row that ends "Get data file". A download that did not complete counts
// as an empty block, whatever bytes it left behind.
DataFileEvent GetDataFileEvent(bool downloadCompleted, DataBlockCheck check);

// The message box text that refuses to send a file with "Set data file"; none for
// a valid block.
std::optional<std::string> SetDataFileRefusal(DataBlockCheck check);

}  // namespace tessaline
