/* The library's header as a C program sees it. Every entry point is taken at the
   exact type a C caller gives it, so a changed signature, or anything only C++
   reads, fails to build here; and a call made from C reaches the library. */
#include "farrowmede.h"

int FarrowmedeFirstDeviceFromC(char* buffer, int size) {
    const struct {
        int (*connect)(int, int);
        int (*disconnect)(void);
        int (*getFirstDeviceName)(char*, int);
        int (*getNextDeviceName)(char*, int);
        int (*getFirstRegisterName)(const char*, char*, int);
        int (*getNextRegisterName)(char*, int);
        int (*getRegAsString)(const char*, const char*, char*, int, int, int);
        int (*getRegAsDouble)(const char*, const char*, double*, int, int);
        int (*setRegFromString)(const char*, const char*, const char*);
        int (*setRegNVFromString)(const char*, const char*, const char*);
        int (*setRegFromDouble)(const char*, const char*, double);
        int (*setRegNVFromDouble)(const char*, const char*, double);
        int (*logRegStart)(const char*, const char*, int);
        int (*logRegStop)(const char*, const char*);
        int (*getRegFromLogAsString)(const char*, const char*, char*, int, int*);
        int (*getRegFromLogAsDouble)(const char*, const char*, double*, int*);
    } entries = {
        fmConnect,           fmDisconnect,           fmGetFirstDeviceName, fmGetNextDeviceName,
        fmGetFirstRegisterName, fmGetNextRegisterName, fmGetRegAsString,   fmGetRegAsDouble,
        fmSetRegFromString,  fmSetRegNVFromString,   fmSetRegFromDouble,   fmSetRegNVFromDouble,
        fmLogRegStart,       fmLogRegStop,           fmGetRegFromLogAsString, fmGetRegFromLogAsDouble,
    };
    return entries.getFirstDeviceName(buffer, size);
}
