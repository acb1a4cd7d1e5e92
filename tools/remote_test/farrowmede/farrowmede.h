/* Farrowmede: device registers by device name and register name, for programs
   outside the workbench. The registers known are those of FARROWMEDE.CSV in the
   current directory, a "Save to CSV" export of Tessaline, read by fmConnect.

   Every function returns one of the codes below, 0 meaning success. Texts in and
   out (device names, register names, values, log values) are NUL-terminated
   strings of ISO 8859-1 (Latin-1), one byte a character, as the devices and
   FARROWMEDE.CSV hold them: "\xB0" is the degree sign, never the UTF-8 pair
   "\xC2\xB0". A NULL text argument is the empty text. Out buffers take at most
   `size` characters and the closing NUL, so an 80-byte buffer goes with size 79;
   a text that does not fit, or a NULL buffer, writes nothing and returns
   FM_BUFFER_TOO_SHORT, and such a call moves no listing: the next one offers the
   same name again. All functions may be called from any thread; calls run one at
   a time. */
#ifndef FARROWMEDE_H
#define FARROWMEDE_H

#ifdef __cplusplus
extern "C" {
#endif

#define FM_EXPORT __attribute__((visibility("default")))

#define FM_OK 0
#define FM_END_OF_LIST 1
#define FM_CSV_NOT_FOUND 2 /* missing, or cannot be read */
#define FM_CSV_WRONG 3     /* not a "Save to CSV" export */
#define FM_BUFFER_TOO_SHORT 4
#define FM_NO_SUCH_DEVICE 5
#define FM_NO_SUCH_REGISTER 6
#define FM_CANNOT_CONNECT 7
#define FM_TIMEOUT 8
#define FM_READ_ONLY 9
#define FM_NOT_NONVOLATILE 10
#define FM_ABOVE_UPPER_LIMIT 11
#define FM_BELOW_BOTTOM_LIMIT 12
#define FM_NOT_ALLOWED_VALUE 13
#define FM_NOT_LOGGED 14
#define FM_LOG_TOO_BIG 15
#define FM_LOG_EMPTY 16
#define FM_ALREADY_CONNECTED 17
#define FM_NOT_CONNECTED 18
/* Returned with a log entry instead of FM_OK when entries were dropped before it
   because the log was full. */
#define FM_LOG_OVERFLOW (-2147483647 - 1)

/* type 0: the USB adapter (libhalvend.so); type 1: the serial adapter
   (libcorvane.so) on COM port comPort. COM port n is the device /dev/ttyS(n-1),
   unless CORVANE.INI in the current directory already names a port, which is then
   used as it is; without that file fmConnect writes one naming /dev/ttyS(n-1). */
FM_EXPORT int fmConnect(int type, int comPort);
FM_EXPORT int fmDisconnect(void);

/* Devices in the order of the catalogue, and each device's registers in its menu
   order (group headers are not registers). FM_END_OF_LIST after the last one. */
FM_EXPORT int fmGetFirstDeviceName(char* buffer, int size);
FM_EXPORT int fmGetNextDeviceName(char* buffer, int size);
FM_EXPORT int fmGetFirstRegisterName(const char* device, char* buffer, int size);
FM_EXPORT int fmGetNextRegisterName(char* buffer, int size);

/* Asks the device for the register's value and waits up to timeoutMs for the
   answer, asking again up to `retries` more times. The text is the value as the
   workbench shows it, without the unit; the double is the number shown (a scaled
   register's value over its scale, an enumeration's index). */
FM_EXPORT int fmGetRegAsString(const char* device, const char* reg, char* buffer, int size, int timeoutMs, int retries);
FM_EXPORT int fmGetRegAsDouble(const char* device, const char* reg, double* value, int timeoutMs, int retries);

/* Writes a value given as the workbench shows it: an enumeration's name, a scaled
   value in its unit, hexadecimal digits under a %x format. The NV forms also keep
   it in the device's nonvolatile memory. Checked in this order: FM_READ_ONLY,
   FM_NOT_NONVOLATILE, FM_NOT_ALLOWED_VALUE (not a value the register can hold:
   no number, no such name, more than 8 characters of text, a number that is not
   finite such as "nan", "inf" or NAN, or beyond a float register's single
   precision range), then the limits. */
FM_EXPORT int fmSetRegFromString(const char* device, const char* reg, const char* value);
FM_EXPORT int fmSetRegNVFromString(const char* device, const char* reg, const char* value);
FM_EXPORT int fmSetRegFromDouble(const char* device, const char* reg, double value);
FM_EXPORT int fmSetRegNVFromDouble(const char* device, const char* reg, double value);

/* Logs every value the device sends for the register, keeping the newest `size`
   entries (1 to 1048576, else FM_LOG_TOO_BIG). Starting an active log again
   empties it and takes the new size. Stopping drops what was not yet read. */
FM_EXPORT int fmLogRegStart(const char* device, const char* reg, int size);
FM_EXPORT int fmLogRegStop(const char* device, const char* reg);

/* Takes the oldest entry: its value as above and its time stamp in milliseconds
   since fmConnect. FM_LOG_OVERFLOW instead of FM_OK on the first entry taken after
   entries were dropped; FM_LOG_EMPTY when there is none. */
FM_EXPORT int fmGetRegFromLogAsString(const char* device, const char* reg, char* buffer, int size, int* timeStamp);
FM_EXPORT int fmGetRegFromLogAsDouble(const char* device, const char* reg, double* value, int* timeStamp);

#ifdef __cplusplus
}
#endif

#endif
