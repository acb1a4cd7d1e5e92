// The Ucan entry points of libhalvend.so: the common ones, and the Ex forms and
// extras of this driver. Every channel argument is ignored: the adapter has one.
#include <cstring>

#include "ftdi_port_choice.h"
#include "halvend_driver.h"
#include "ucan.h"

namespace {

halvend::HalvendDriver& Driver() {
    static halvend::HalvendDriver driver(&halvend::MakeFtdiPort);
    return driver;
}

// Byte offsets inside the records of the Ex entry points.
constexpr std::size_t kInitBusTiming0 = 5;
constexpr std::size_t kInitBusTiming1 = 6;
constexpr std::size_t kInitAcceptanceMask = 8;
constexpr std::size_t kInitAcceptanceCode = 12;
constexpr std::size_t kProductCodeOffset = 14;
constexpr std::uint32_t kProductCode = 0x1100;

template <typename T>
T Field(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const std::uint8_t*>(record) + offset, sizeof value);
    return value;
}

}  // namespace

#include "common_entry_points.h"

extern "C" {

UcanResult UcanInitCanEx2(UcanHandle handle, uint8_t, void* initRecord) {
    if (initRecord == nullptr) return UCAN_WARN_NULL_POINTER;
    return UcanInitCan(handle, Field<std::uint8_t>(initRecord, kInitBusTiming0),
                       Field<std::uint8_t>(initRecord, kInitBusTiming1),
                       Field<std::uint32_t>(initRecord, kInitAcceptanceMask),
                       Field<std::uint32_t>(initRecord, kInitAcceptanceCode));
}

UcanResult UcanDeinitCanEx(UcanHandle handle, uint8_t) { return UcanDeinitCan(handle); }
UcanResult UcanResetCanEx(UcanHandle, uint8_t, uint32_t) { return UCAN_OK; }

UcanResult UcanReadCanMsgEx(UcanHandle, uint8_t, CanFrame* frames, uint32_t* count) {
    return ucan::Guarded([&] { return Driver().ReadCanMsgEx(frames, count); });
}

UcanResult UcanWriteCanMsgEx(UcanHandle, uint8_t, CanFrame* frames, uint32_t* count) {
    return ucan::Guarded([&] { return Driver().WriteCanMsgEx(frames, count); });
}

UcanResult UcanGetStatusEx(UcanHandle handle, uint8_t, UcanStatus* status) { return UcanGetStatus(handle, status); }

UcanResult UcanGetHardwareInfoEx2(UcanHandle, void* extendedInfo, void*, void*) {
    if (extendedInfo == nullptr) return UCAN_WARN_NULL_POINTER;
    std::memcpy(static_cast<std::uint8_t*>(extendedInfo) + kProductCodeOffset, &kProductCode, sizeof kProductCode);
    return UCAN_OK;
}

UcanResult UcanSetBaudrateEx(UcanHandle, uint8_t, uint8_t, uint8_t, uint32_t) { return UCAN_OK; }
UcanResult UcanSetAcceptanceEx(UcanHandle, uint8_t, uint32_t, uint32_t) { return UCAN_OK; }
// The write time-out is fixed at the adapter's 100 ms.
UcanResult UcanSetTxTimeout(UcanHandle, uint8_t, uint32_t) { return UCAN_OK; }

}  // extern "C"
