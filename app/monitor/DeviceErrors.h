// The device error list: turning the error sets that devices report in register 2
// into the lines of their error list records.
//
//   records of node 5: 0x0001 "Overheat;Motor too hot", 0x0006 "Stall;Rotor blocked"
//   node 5 reports 0x0001, then 0x0003  -> raised 0x0001, then 0x0002
//   ErrorRecordsFor(5, 0x0002)          -> the second record: "Stall;Rotor blocked"
//   ErrorCatalogueLine(second record)   -> "Stall;6H;Rotor blocked"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/ErrItemType.h"
#include "app/menus/DeviceTable.h"
#include "ucan.h"

namespace tessaline {

struct ErrorReport {
    std::uint8_t device = 0;
    std::uint16_t mask = 0;  // the device's whole set of active errors
};

// The error set a report frame carries (its first two bytes, low byte first; bytes
// the frame lacks count as 0); none for a frame that is no error report.
std::optional<ErrorReport> ErrorReportOf(const CanFrame& frame);

// Stores the device's new error set in its table entry and returns the bits that
// were not active before; 0 for a device the table does not hold.
std::uint16_t UpdateDeviceErrors(DeviceTable& devices, const ErrorReport& report);

// Every record of the device that shares a bit with bits, in list order. The
// device's records follow one another; the search ends at the first record of
// another device after them.
std::vector<const ErrItemType*> ErrorRecordsFor(const ErrorItemList& errors, std::uint8_t device, std::uint16_t bits);

// "name;text", the line of a raised error.
std::string ErrorReportLine(const ErrItemType& record);

// "name;" + the mask in upper-case hexadecimal + "H;" + text.
std::string ErrorCatalogueLine(const ErrItemType& record);

}  // namespace tessaline
