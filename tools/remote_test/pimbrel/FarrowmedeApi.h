// The remote-control library as Pimbrel calls it: the fm functions with their C
// arguments, so that a test double can stand in for libfarrowmede.so.
#pragma once

namespace pimbrel {

// One pure virtual per fm function, with the same arguments and int result code, so the window
// runs against either LibraryApi or a test double.
class FarrowmedeApi {
public:
    // Virtual so an implementation can be destroyed through a FarrowmedeApi pointer.
    virtual ~FarrowmedeApi() = default;

    virtual int Connect(int type, int comPort) = 0;
    virtual int Disconnect() = 0;
    // Next continues the listing started by the last First, so an implementation must keep that
    // position between calls.
    virtual int GetFirstDeviceName(char* buffer, int size) = 0;
    virtual int GetNextDeviceName(char* buffer, int size) = 0;
    virtual int GetFirstRegisterName(const char* device, char* buffer, int size) = 0;
    virtual int GetNextRegisterName(char* buffer, int size) = 0;
    // size is the number of characters allowed, one less than the buffer, following the library's
    // rule.
    virtual int GetRegAsString(const char* device, const char* reg, char* buffer, int size, int timeoutMs,
                               int retries) = 0;
    virtual int GetRegAsDouble(const char* device, const char* reg, double* value, int timeoutMs, int retries) = 0;
    virtual int SetRegFromString(const char* device, const char* reg, const char* value) = 0;
    virtual int SetRegNVFromString(const char* device, const char* reg, const char* value) = 0;
    virtual int SetRegFromDouble(const char* device, const char* reg, double value) = 0;
    virtual int SetRegNVFromDouble(const char* device, const char* reg, double value) = 0;
    virtual int LogRegStart(const char* device, const char* reg, int size) = 0;
    virtual int LogRegStop(const char* device, const char* reg) = 0;
    virtual int GetRegFromLogAsString(const char* device, const char* reg, char* buffer, int size, int* timeStamp) = 0;
    virtual int GetRegFromLogAsDouble(const char* device, const char* reg, double* value, int* timeStamp) = 0;
};

}  // namespace pimbrel
