#include "app/monitor/DeviceErrors.h"

#include <algorithm>
#include <cstdio>

#include "app/buslink/FrameId.h"

namespace tessaline {

std::optional<ErrorReport> ErrorReportOf(const CanFrame& frame) {
    if (!FrameIsErrorReport(frame)) return std::nullopt;
    const unsigned low = frame.Dlc >= 1 ? frame.Data[0] : 0u;
    const unsigned high = frame.Dlc >= 2 ? frame.Data[1] : 0u;
    return ErrorReport{FrameSource(frame), static_cast<std::uint16_t>(low | (high << 8))};
}

std::uint16_t UpdateDeviceErrors(DeviceTable& devices, const ErrorReport& report) {
    const auto entry = std::find_if(devices.begin(), devices.end(),
                                    [&](const DeviceEntry& e) { return e.id == report.device; });
    if (entry == devices.end()) return 0;
    const auto raised = static_cast<std::uint16_t>(report.mask & ~entry->errorMask);
    entry->errorMask = report.mask;
    return raised;
}

std::vector<const ErrItemType*> ErrorRecordsFor(const ErrorItemList& errors, std::uint8_t device, std::uint16_t bits) {
    std::vector<const ErrItemType*> records;
    if (bits == 0) return records;
    auto record = std::find_if(errors.begin(), errors.end(), [&](const ErrItemType& e) { return e.deviceId == device; });
    for (; record != errors.end() && record->deviceId == device; ++record) {
        if ((record->errorMask & bits) != 0) records.push_back(&*record);
    }
    return records;
}

std::string ErrorReportLine(const ErrItemType& record) { return record.errorName + ';' + record.errorText; }

std::string ErrorCatalogueLine(const ErrItemType& record) {
    char mask[8];
    std::snprintf(mask, sizeof mask, "%X", static_cast<unsigned>(record.errorMask));
    return record.errorName + ';' + mask + "H;" + record.errorText;
}

}  // namespace tessaline
