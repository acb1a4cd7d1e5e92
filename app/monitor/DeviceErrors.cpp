/*
 * Turns the error masks that devices report into event-list lines through the UserPort.
 * DeviceErrorUpdate reports only the bits newly set against the device's stored mask, then stores
 * the new mask. ShowActiveErrors replays the stored masks, ListAllErrors prints the whole
 * catalogue, and TurnOnErrorReports sends each device a request frame.
 */
#include "app/monitor/DeviceErrors.h"

#include <algorithm>
#include <cstdio>

#include "app/buslink/FrameId.h"
#include "app/buslink/Registers.h"

namespace tessaline {

void DeviceErrorUpdate(DeviceTable& devices, const ErrorItemList& errors, UserPort& user, std::uint16_t mask,
                       std::uint8_t device) {
    const auto entry =
        std::find_if(devices.begin(), devices.end(), [&](const DeviceEntry& d) { return d.id == device; });
    if (entry == devices.end()) return;
    // Stored 0x0001 and a report of 0x0003 leave 0x0002, so only the new error gets a line; bits
    // that went off give nothing.
    ReportErrors(errors, user, static_cast<std::uint16_t>(mask & ~entry->errorMask), device);
    // Stored after reporting, so the next report is compared with this one.
    entry->errorMask = mask;
}

void ReportErrors(const ErrorItemList& errors, UserPort& user, std::uint16_t bits, std::uint8_t device) {
    for (const ErrItemType* record : ErrorRecordsFor(errors, device, bits)) {
        user.AddEvent(kEventError, device, ErrorReportLine(*record));
    }
}

void ShowActiveErrors(const DeviceTable& devices, const ErrorItemList& errors, UserPort& user) {
    for (const DeviceEntry& device : devices) ReportErrors(errors, user, device.errorMask, device.id);
}

void ListAllErrors(const ErrorItemList& errors, UserPort& user) {
    for (const ErrItemType& record : errors) user.AddEvent(kEventSuccess, record.deviceId, ErrorCatalogueLine(record));
}

void TurnOnErrorReports(BusLink& link, const DeviceTable& devices) {
    for (const DeviceEntry& device : devices) {
        link.SendFrame(kWorkbenchPriority, device.id, kPcNode, reg::Errors, fl::Rtr | fl::R);
    }
}

std::vector<const ErrItemType*> ErrorRecordsFor(const ErrorItemList& errors, std::uint8_t device, std::uint16_t bits) {
    std::vector<const ErrItemType*> found;
    // A zero set matches no record, so the search is skipped.
    if (bits == 0) return found;
    auto record = std::find_if(errors.begin(), errors.end(), [&](const ErrItemType& e) { return e.deviceId == device; });
    // The scan starts at the device's first record and ends at the next record of another device,
    // so a device's records must be contiguous.
    for (; record != errors.end() && record->deviceId == device; ++record) {
        if ((record->errorMask & bits) != 0) found.push_back(&*record);
    }
    return found;
}

std::string ErrorReportLine(const ErrItemType& record) { return record.errorName + ";" + record.errorText; }

std::string ErrorCatalogueLine(const ErrItemType& record) {
    char mask[8];
    // A 16-bit mask needs at most four hex digits plus the terminator, within the eight bytes.
    std::snprintf(mask, sizeof mask, "%X", static_cast<unsigned>(record.errorMask));
    return record.errorName + ";" + mask + "H;" + record.errorText;
}

}  // namespace tessaline
