// FarrowmedeApi on libfarrowmede.so.
#pragma once

#include "FarrowmedeApi.h"

namespace pimbrel {

// Final implementation for the real library. It holds no state, so listing positions and logs stay
// inside the library.
class LibraryApi final : public FarrowmedeApi {
public:
    int Connect(int type, int comPort) override;
    int Disconnect() override;
    int GetFirstDeviceName(char* buffer, int size) override;
    int GetNextDeviceName(char* buffer, int size) override;
    int GetFirstRegisterName(const char* device, char* buffer, int size) override;
    int GetNextRegisterName(char* buffer, int size) override;
    // retries counts asks after the first one, so 0 asks once.
    int GetRegAsString(const char* device, const char* reg, char* buffer, int size, int timeoutMs,
                       int retries) override;
    int GetRegAsDouble(const char* device, const char* reg, double* value, int timeoutMs, int retries) override;
    int SetRegFromString(const char* device, const char* reg, const char* value) override;
    int SetRegNVFromString(const char* device, const char* reg, const char* value) override;
    int SetRegFromDouble(const char* device, const char* reg, double value) override;
    int SetRegNVFromDouble(const char* device, const char* reg, double value) override;
    // size must be 1 to 1048576 or the library answers FM_LOG_TOO_BIG. Starting an active log
    // again empties it.
    int LogRegStart(const char* device, const char* reg, int size) override;
    int LogRegStop(const char* device, const char* reg) override;
    // timeStamp receives milliseconds since Connect.
    int GetRegFromLogAsString(const char* device, const char* reg, char* buffer, int size, int* timeStamp) override;
    int GetRegFromLogAsDouble(const char* device, const char* reg, double* value, int* timeStamp) override;
};

}  // namespace pimbrel
