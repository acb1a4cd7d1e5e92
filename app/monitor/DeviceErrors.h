// The device error list: turns the error sets that devices report in register 2
// into lines of the event list, newly raised errors as they come and, on demand,
// every active error or the whole catalogue. GUI thread only (the watch worker
// hands the reports over).
#pragma once

#include <cstdint>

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

}  // namespace tessaline
