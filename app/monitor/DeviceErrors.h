// The device error list: turns the error sets that devices report in register 2
// into lines of the event list, newly raised errors as they come and, on demand,
// every active error or the whole catalogue. GUI thread only (the watch worker
// hands the reports over).
//
//   records of node 5: 0x0001 "Overheat;Motor too hot", 0x0006 "Stall;Rotor blocked"
//   node 5 reports 0x0001, then 0x0003  -> raised 0x0001, then 0x0002
//   ErrorRecordsFor(5, 0x0002)          -> the second record: "Stall;Rotor blocked"
//   ErrorCatalogueLine(second record)   -> "Stall;6H;Rotor blocked"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/ErrItemType.h"
#include "app/UserPort.h"
#include "app/buslink/BusLink.h"
#include "app/menus/DeviceTable.h"

namespace tessaline {

// A report of mask from device: the errors that were not active before get a red
// line; the device's stored set becomes mask. Nothing for a device not in devices.
void DeviceErrorUpdate(DeviceTable& devices, const ErrorItemList& errors, UserPort& user, std::uint16_t mask,
                       std::uint8_t device);

// A red line "name;text" for each of device's error records that shares a bit with
// bits, in list order.
void ReportErrors(const ErrorItemList& errors, UserPort& user, std::uint16_t bits, std::uint8_t device);

// "Show active": every device's active errors again, in table order.
void ShowActiveErrors(const DeviceTable& devices, const ErrorItemList& errors, UserPort& user);

// "List all available": a green line "name;1FH;text" for every record.
void ListAllErrors(const ErrorItemList& errors, UserPort& user);

// "Turn ON": asks every device of the table to report its errors.
void TurnOnErrorReports(BusLink& link, const DeviceTable& devices);

// Every record of the device that shares a bit with bits, in list order. The
// device's records follow one another; the search ends at the first record of
// another device after them.
std::vector<const ErrItemType*> ErrorRecordsFor(const ErrorItemList& errors, std::uint8_t device, std::uint16_t bits);

// "name;text", the line of a raised error.
std::string ErrorReportLine(const ErrItemType& record);

// "name;" + the mask in upper-case hexadecimal + "H;" + text.
std::string ErrorCatalogueLine(const ErrItemType& record);

}  // namespace tessaline
