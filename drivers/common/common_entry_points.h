// The Ucan entry points that both drivers export alike: one-line forwarders to
// the library's driver object, and the no-op ones. No exception crosses this
// boundary; one that escapes the driver (out of memory, no thread available)
// becomes the resource error.
//
// Include it once per library, in the file of its exports, after declaring
// Driver(), which returns the library's driver object (with SetConnectCallback,
// InitHardware, DeinitHardware, InitCan, DeinitCan, ReadCanMsg, WriteCanMsg and
// Status).
#pragma once

#include "ucan.h"

namespace ucan {

template <typename Call>
UcanResult Guarded(Call call) noexcept {
    try {
        return call();
    } catch (...) {
        return UCAN_ERR_RESOURCE;
    }
}

}  // namespace ucan

extern "C" {

uint32_t UcanGetVersion(void) { return 0; }

UcanResult UcanInitHwConnectControl(UcanConnectCallback callback) {
    return ucan::Guarded([&] {
        Driver().SetConnectCallback(callback);
        return UcanResult{UCAN_OK};
    });
}

UcanResult UcanDeinitHwConnectControl(void) { return UCAN_OK; }

UcanResult UcanInitHardware(UcanHandle*, uint8_t, UcanEventCallback callback) {
    return ucan::Guarded([&] { return Driver().InitHardware(callback); });
}

UcanResult UcanDeinitHardware(UcanHandle) {
    return ucan::Guarded([] { return Driver().DeinitHardware(); });
}

UcanResult UcanInitCan(UcanHandle, uint8_t, uint8_t, uint32_t, uint32_t) {
    return ucan::Guarded([] { return Driver().InitCan(); });
}

UcanResult UcanDeinitCan(UcanHandle) {
    return ucan::Guarded([] { return Driver().DeinitCan(); });
}

UcanResult UcanResetCan(UcanHandle) { return UCAN_OK; }

UcanResult UcanReadCanMsg(UcanHandle, CanFrame* frame) {
    return ucan::Guarded([&] { return Driver().ReadCanMsg(frame); });
}

UcanResult UcanWriteCanMsg(UcanHandle, CanFrame* frame) {
    return ucan::Guarded([&] { return Driver().WriteCanMsg(frame); });
}

UcanResult UcanGetStatus(UcanHandle, UcanStatus* status) {
    if (status == nullptr) return UCAN_WARN_NULL_POINTER;
    return ucan::Guarded([&] {
        *status = Driver().Status();
        return UcanResult{UCAN_OK};
    });
}

UcanResult UcanGetHardwareInfo(UcanHandle, void*) { return UCAN_OK; }
UcanResult UcanGetHardwareInfoEx(UcanHandle, void*) { return UCAN_OK; }
UcanResult UcanSetBaudrate(UcanHandle, uint8_t, uint8_t) { return UCAN_OK; }
UcanResult UcanSetAcceptance(UcanHandle, uint32_t, uint32_t) { return UCAN_OK; }
UcanResult UcanReadEeprom(void) { return UCAN_OK; }
UcanResult UcanWriteEeprom(void) { return UCAN_OK; }
UcanResult UcanSetProcessMode(void) { return UCAN_OK; }
UcanResult UcanTriggerProcess(void) { return UCAN_OK; }

}  // extern "C"
