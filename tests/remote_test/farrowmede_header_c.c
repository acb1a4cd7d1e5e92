/* The library's header as a C program sees it: every entry point with C types. */
#include "farrowmede.h"

int FarrowmedeHeaderCompilesAsC(void) {
    int (*const entries[])() = {
        (int (*)())fmConnect,           (int (*)())fmDisconnect,           (int (*)())fmGetFirstDeviceName,
        (int (*)())fmGetNextDeviceName, (int (*)())fmGetFirstRegisterName, (int (*)())fmGetNextRegisterName,
        (int (*)())fmGetRegAsString,    (int (*)())fmGetRegAsDouble,       (int (*)())fmSetRegFromString,
        (int (*)())fmSetRegNVFromString, (int (*)())fmSetRegFromDouble,    (int (*)())fmSetRegNVFromDouble,
        (int (*)())fmLogRegStart,       (int (*)())fmLogRegStop,           (int (*)())fmGetRegFromLogAsString,
        (int (*)())fmGetRegFromLogAsDouble,
    };
    return (int)(sizeof entries / sizeof entries[0]);
}
