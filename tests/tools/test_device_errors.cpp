// The lines of a device's error list records.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/monitor/DeviceErrors.h"

namespace tessaline {
namespace {

using ::testing::ElementsAre;

// Turns each record that ErrorRecordsFor picks into its report line, "name;text", in the order the
// records were found.
std::vector<std::string> LinesFor(const ErrorItemList& errors, std::uint8_t device, std::uint16_t bits) {
    std::vector<std::string> lines;
    for (const ErrItemType* record : ErrorRecordsFor(errors, device, bits)) lines.push_back(ErrorReportLine(*record));
    return lines;
}

// Device 5's records run together except the last, which comes after device 12's record.
const ErrorItemList kErrors = {
    {5, 0x0001, "Overcurrent", "Motor current above limit"},
    {5, 0x0004, "Overtemp", "Motor too hot"},
    {5, 0x0006, "Any heat", "Heat or sensor"},
    {12, 0x0002, "Open", "Sensor open"},
    {5, 0x0002, "Late", "A record of 5 after another device's"},
};

TEST(DeviceErrorLines, LinesOfTheRecordsThatShareABit) {
    EXPECT_THAT(LinesFor(kErrors, 5, 0x0004), ElementsAre("Overtemp;Motor too hot", "Any heat;Heat or sensor"));
    // 0x0002 matches both "Any heat" and "Late", but only the first is reached.
    EXPECT_THAT(LinesFor(kErrors, 5, 0x0002), ElementsAre("Any heat;Heat or sensor"))
        << "the search ends at the first record of another device";
    EXPECT_THAT(LinesFor(kErrors, 5, 0), ElementsAre());
    EXPECT_THAT(LinesFor(kErrors, 7, 0xFFFF), ElementsAre());
    // The catalogue line writes the bits in uppercase hex without leading zeros and with an H
    // suffix: 0x001F gives 1FH, 0 gives 0H.
    EXPECT_EQ(ErrorCatalogueLine({5, 0x001F, "Name", "Text"}), "Name;1FH;Text");
    EXPECT_EQ(ErrorCatalogueLine({5, 0, "Name", "Text"}), "Name;0H;Text");
}

}  // namespace
}  // namespace tessaline
