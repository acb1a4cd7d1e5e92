/*
 * Turns a connection type into a driver file name, opens that file from a directory with dlopen
 * and fills a DriverEntryPoints by looking up each Ucan entry point with dlsym. ProgramDirectory
 * supplies that directory from the running executable's path. LoadDriver returns a value only when
 * the file opened and every lookup succeeded.
 */
#include "app/buslink/DriverLibrary.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <array>

namespace tessaline {

std::string DriverFileName(int connectionType) {
    static constexpr std::array<const char*, 5> kFiles{"libusbcan32.so", "libhalvend.so", "libcorvane.so",
                                                       "libslcan.so", "libsockcan.so"};
    if (connectionType < 0 || connectionType >= static_cast<int>(kFiles.size())) return {};
    return kFiles[static_cast<std::size_t>(connectionType)];
}

namespace {

template <typename Fn>
bool Bind(void* library, const char* name, Fn& target) {
    void* symbol = dlsym(library, name);
    // A missing symbol still stores null in target; LoadDriver then discards the whole struct.
    target = reinterpret_cast<Fn>(symbol);
    return symbol != nullptr;
}

}  // namespace

std::optional<DriverEntryPoints> LoadDriver(const std::string& directory, int connectionType) {
    const std::string file = DriverFileName(connectionType);
    if (file.empty()) return std::nullopt;
    // With an empty directory, dlopen gets the bare file name and uses its own search rules.
    const std::string path = directory.empty() ? file : directory + "/" + file;
    // RTLD_LOCAL keeps the driver's symbols out of the way of a driver loaded later;
    // the handle is deliberately never closed: a driver stays loaded until exit.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;

    DriverEntryPoints e{};
    // Evaluation stops at the first missing symbol, leaving the later fields zero from e{}.
    const bool bound = Bind(library, "UcanGetVersion", e.getVersion) &&
                       Bind(library, "UcanInitHwConnectControl", e.initHwConnectControl) &&
                       Bind(library, "UcanDeinitHwConnectControl", e.deinitHwConnectControl) &&
                       Bind(library, "UcanInitHardware", e.initHardware) &&
                       Bind(library, "UcanGetHardwareInfo", e.getHardwareInfo) &&
                       Bind(library, "UcanInitCan", e.initCan) &&
                       Bind(library, "UcanSetBaudrate", e.setBaudrate) &&
                       Bind(library, "UcanSetAcceptance", e.setAcceptance) &&
                       Bind(library, "UcanResetCan", e.resetCan) &&
                       Bind(library, "UcanReadCanMsg", e.readCanMsg) &&
                       Bind(library, "UcanWriteCanMsg", e.writeCanMsg) &&
                       Bind(library, "UcanGetStatus", e.getStatus) &&
                       Bind(library, "UcanDeinitCan", e.deinitCan) &&
                       Bind(library, "UcanDeinitHardware", e.deinitHardware);
    if (!bound) return std::nullopt;
    return e;
}

std::string ProgramDirectory() {
    std::array<char, PATH_MAX> path{};
    // readlink adds no terminating null, so the returned length sizes the string, and one byte of
    // the buffer is kept spare.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return ".";
    std::string exe(path.data(), static_cast<std::size_t>(length));
    const auto slash = exe.rfind('/');
    // Example: /opt/bench/app gives /opt/bench, while /app gives an empty string, which LoadDriver
    // treats as no directory.
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}

}  // namespace tessaline
