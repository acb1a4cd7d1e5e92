// The C entry points of libfarrowmede.so over the one engine of the process. No
// exception leaves them: anything thrown inside (memory running out) becomes the
// code of the nearest failure the caller can act on. Callers speak ISO 8859-1, the
// engine UTF-8, like the rest of the workbench: every text is converted here.
#include <dlfcn.h>

#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "Farrowmede.h"
#include "app/menus/DeviceText.h"
#include "farrowmede.h"

namespace {

using farrowmede::Farrowmede;

// The drivers lie beside this library.
std::string OwnDirectory() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&OwnDirectory), &info) == 0 || info.dli_fname == nullptr) return ".";
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

// Never destroyed: a program may exit with the bus open, and its drivers' own state
// is gone by the time destructors of this library would run.
Farrowmede& Engine() {
    static Farrowmede* engine = new Farrowmede(OwnDirectory());
    return *engine;
}

// A caller's text as the engine's; NULL is the empty text.
std::string Text(const char* text) {
    return tessaline::TextFromDevice(text == nullptr ? std::string_view() : std::string_view(text));
}

// A buffer that takes at least the closing NUL.
bool HasRoom(const char* buffer, int size) { return buffer != nullptr && size >= 0; }

// The engine's text in the caller's buffer, one byte a character.
int CopyOut(const std::string& text, char* buffer, int size) {
    const std::string bytes = tessaline::TextToDevice(text, std::string::npos);
    if (!HasRoom(buffer, size) || bytes.size() > static_cast<std::size_t>(size)) return FM_BUFFER_TOO_SHORT;
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return FM_OK;
}

// Runs call, turning an exception into failure code.
template <typename Call>
int Guarded(int failure, Call&& call) noexcept {
    try {
        return call();
    } catch (...) {
        return failure;
    }
}

int TextOut(int code, const std::string& text, char* buffer, int size) {
    return code == FM_OK ? CopyOut(text, buffer, size) : code;
}

}  // namespace

extern "C" {

int fmConnect(int type, int comPort) {
    return Guarded(FM_CANNOT_CONNECT, [&] { return Engine().Connect(type, comPort); });
}

int fmDisconnect(void) {
    return Guarded(FM_NOT_CONNECTED, [] { return Engine().Disconnect(); });
}

int fmGetFirstDeviceName(char* buffer, int size) {
    return Guarded(FM_END_OF_LIST, [&] {
        if (!HasRoom(buffer, size)) return FM_BUFFER_TOO_SHORT;
        std::string name;
        return TextOut(Engine().FirstDevice(static_cast<std::size_t>(size), name), name, buffer, size);
    });
}

int fmGetNextDeviceName(char* buffer, int size) {
    return Guarded(FM_END_OF_LIST, [&] {
        if (!HasRoom(buffer, size)) return FM_BUFFER_TOO_SHORT;
        std::string name;
        return TextOut(Engine().NextDevice(static_cast<std::size_t>(size), name), name, buffer, size);
    });
}

int fmGetFirstRegisterName(const char* device, char* buffer, int size) {
    return Guarded(FM_END_OF_LIST, [&] {
        if (!HasRoom(buffer, size)) return FM_BUFFER_TOO_SHORT;
        std::string name;
        return TextOut(Engine().FirstRegister(Text(device), static_cast<std::size_t>(size), name), name, buffer, size);
    });
}

int fmGetNextRegisterName(char* buffer, int size) {
    return Guarded(FM_END_OF_LIST, [&] {
        if (!HasRoom(buffer, size)) return FM_BUFFER_TOO_SHORT;
        std::string name;
        return TextOut(Engine().NextRegister(static_cast<std::size_t>(size), name), name, buffer, size);
    });
}

int fmGetRegAsString(const char* device, const char* reg, char* buffer, int size, int timeoutMs, int retries) {
    return Guarded(FM_TIMEOUT, [&] {
        if (!HasRoom(buffer, size)) return FM_BUFFER_TOO_SHORT;
        std::string text;
        const int code =
            Engine().ReadText(Text(device), Text(reg), text, std::chrono::milliseconds(timeoutMs), retries);
        return TextOut(code, text, buffer, size);
    });
}

int fmGetRegAsDouble(const char* device, const char* reg, double* value, int timeoutMs, int retries) {
    return Guarded(FM_TIMEOUT, [&] {
        if (value == nullptr) return FM_BUFFER_TOO_SHORT;
        return Engine().ReadNumber(Text(device), Text(reg), *value, std::chrono::milliseconds(timeoutMs), retries);
    });
}

int fmSetRegFromString(const char* device, const char* reg, const char* value) {
    return Guarded(FM_CANNOT_CONNECT, [&] { return Engine().WriteText(Text(device), Text(reg), Text(value), false); });
}

int fmSetRegNVFromString(const char* device, const char* reg, const char* value) {
    return Guarded(FM_CANNOT_CONNECT, [&] { return Engine().WriteText(Text(device), Text(reg), Text(value), true); });
}

int fmSetRegFromDouble(const char* device, const char* reg, double value) {
    return Guarded(FM_CANNOT_CONNECT, [&] { return Engine().WriteNumber(Text(device), Text(reg), value, false); });
}

int fmSetRegNVFromDouble(const char* device, const char* reg, double value) {
    return Guarded(FM_CANNOT_CONNECT, [&] { return Engine().WriteNumber(Text(device), Text(reg), value, true); });
}

int fmLogRegStart(const char* device, const char* reg, int size) {
    return Guarded(FM_LOG_TOO_BIG, [&] { return Engine().StartLog(Text(device), Text(reg), size); });
}

int fmLogRegStop(const char* device, const char* reg) {
    return Guarded(FM_NOT_LOGGED, [&] { return Engine().StopLog(Text(device), Text(reg)); });
}

int fmGetRegFromLogAsString(const char* device, const char* reg, char* buffer, int size, int* timeStamp) {
    return Guarded(FM_LOG_EMPTY, [&] {
        if (!HasRoom(buffer, size) || timeStamp == nullptr) return FM_BUFFER_TOO_SHORT;
        std::string text;
        std::int32_t stamp = 0;
        const int code = Engine().TakeLogText(Text(device), Text(reg), static_cast<std::size_t>(size), text, stamp);
        if (code != FM_OK && code != FM_LOG_OVERFLOW) return code;
        // The engine has measured the text in characters, so it fits.
        if (const int copied = CopyOut(text, buffer, size); copied != FM_OK) return copied;
        *timeStamp = stamp;
        return code;
    });
}

int fmGetRegFromLogAsDouble(const char* device, const char* reg, double* value, int* timeStamp) {
    return Guarded(FM_LOG_EMPTY, [&] {
        if (value == nullptr || timeStamp == nullptr) return FM_BUFFER_TOO_SHORT;
        std::int32_t stamp = 0;
        const int code = Engine().TakeLogNumber(Text(device), Text(reg), *value, stamp);
        if (code == FM_OK || code == FM_LOG_OVERFLOW) *timeStamp = stamp;
        return code;
    });
}

}  // extern "C"
