/*
 * Checks how a data block's leading two-byte check word is judged, and how each outcome of
 * fetching or sending a data file turns into the event or refusal text the user sees.
 */
#include <gtest/gtest.h>

#include "app/UserPort.h"
#include "app/tools/DataFileCheck.h"

namespace tessaline {
namespace {

// The first two bytes hold the check word and the rest is the payload: only a block of zero bytes
// is Empty, a single byte is BadCrc, and swapping the two check bytes also fails.
TEST(CheckDataBlock, ChecksTheCheckWordOfTheWholeBlock) {
    const struct {
        const char* what;
        TransferBuffer block;
        DataBlockCheck check;
    } cases[] = {
        {"abc with its check word", {0xD6, 0x9D, 0x61, 0x62, 0x63}, DataBlockCheck::Valid},
        {"empty payload", {0x00, 0x00}, DataBlockCheck::Valid},
        {"no bytes", {}, DataBlockCheck::Empty},
        {"one byte", {0xD6}, DataBlockCheck::BadCrc},
        {"check word bytes swapped", {0x9D, 0xD6, 0x61, 0x62, 0x63}, DataBlockCheck::BadCrc},
        {"payload changed", {0xD6, 0x9D, 0x61, 0x62, 0x64}, DataBlockCheck::BadCrc},
        {"empty payload, check word not 0", {0x01, 0x00}, DataBlockCheck::BadCrc},
    };
    for (const auto& c : cases) EXPECT_EQ(CheckDataBlock(c.block), c.check) << c.what;
}

// An incomplete transfer reports "File is Empty" whatever the check said, and a send is refused
// only when the check is not Valid.
TEST(DataFileMessages, GetRowsAndSetRefusals) {
    const struct {
        bool completed;
        DataBlockCheck check;
        std::uint8_t status;
        const char* text;
    } rows[] = {
        {true, DataBlockCheck::Valid, kEventSuccess, "File getted"},
        {true, DataBlockCheck::BadCrc, kEventError, "Crc error!"},
        {true, DataBlockCheck::Empty, kEventError, "File is Empty"},
        {false, DataBlockCheck::Valid, kEventError, "File is Empty"},
        {false, DataBlockCheck::BadCrc, kEventError, "File is Empty"},
    };
    for (const auto& r : rows) {
        const DataFileEvent event = GetDataFileEvent(r.completed, r.check);
        EXPECT_EQ(event.status, r.status) << r.text;
        EXPECT_EQ(event.text, r.text);
    }
    EXPECT_EQ(SetDataFileRefusal(DataBlockCheck::Empty), "File is Empty");
    EXPECT_EQ(SetDataFileRefusal(DataBlockCheck::BadCrc), "Crc error!");
    EXPECT_EQ(SetDataFileRefusal(DataBlockCheck::Valid), std::nullopt);
}

}  // namespace
}  // namespace tessaline
