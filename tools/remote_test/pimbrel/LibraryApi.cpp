/*
 * Forwards each FarrowmedeApi call unchanged to the matching fm function of the library and
 * returns its code. Every rule of farrowmede.h, such as buffer sizes, NULL texts and listing
 * state, therefore holds here as well.
 */
#include "LibraryApi.h"

#include "farrowmede.h"

namespace pimbrel {

// type 0 is the USB adapter and 1 the serial adapter on COM port comPort.
int LibraryApi::Connect(int type, int comPort) { return fmConnect(type, comPort); }
int LibraryApi::Disconnect() { return fmDisconnect(); }
// The device listing's position lives in the library, so First and Next here share it with any
// other caller of the library.
int LibraryApi::GetFirstDeviceName(char* buffer, int size) { return fmGetFirstDeviceName(buffer, size); }
int LibraryApi::GetNextDeviceName(char* buffer, int size) { return fmGetNextDeviceName(buffer, size); }
int LibraryApi::GetFirstRegisterName(const char* device, char* buffer, int size) {
    return fmGetFirstRegisterName(device, buffer, size);
}
int LibraryApi::GetNextRegisterName(char* buffer, int size) { return fmGetNextRegisterName(buffer, size); }
int LibraryApi::GetRegAsString(const char* device, const char* reg, char* buffer, int size, int timeoutMs,
                               int retries) {
    return fmGetRegAsString(device, reg, buffer, size, timeoutMs, retries);
}
int LibraryApi::GetRegAsDouble(const char* device, const char* reg, double* value, int timeoutMs, int retries) {
    return fmGetRegAsDouble(device, reg, value, timeoutMs, retries);
}
int LibraryApi::SetRegFromString(const char* device, const char* reg, const char* value) {
    return fmSetRegFromString(device, reg, value);
}
int LibraryApi::SetRegNVFromString(const char* device, const char* reg, const char* value) {
    return fmSetRegNVFromString(device, reg, value);
}
int LibraryApi::SetRegFromDouble(const char* device, const char* reg, double value) {
    return fmSetRegFromDouble(device, reg, value);
}
int LibraryApi::SetRegNVFromDouble(const char* device, const char* reg, double value) {
    return fmSetRegNVFromDouble(device, reg, value);
}
int LibraryApi::LogRegStart(const char* device, const char* reg, int size) { return fmLogRegStart(device, reg, size); }
int LibraryApi::LogRegStop(const char* device, const char* reg) { return fmLogRegStop(device, reg); }
// The log calls may return FM_LOG_OVERFLOW, a negative code, in place of FM_OK; it is passed on as
// it is.
int LibraryApi::GetRegFromLogAsString(const char* device, const char* reg, char* buffer, int size, int* timeStamp) {
    return fmGetRegFromLogAsString(device, reg, buffer, size, timeStamp);
}
int LibraryApi::GetRegFromLogAsDouble(const char* device, const char* reg, double* value, int* timeStamp) {
    return fmGetRegFromLogAsDouble(device, reg, value, timeStamp);
}

}  // namespace pimbrel
