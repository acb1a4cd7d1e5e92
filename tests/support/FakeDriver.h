// Test-side access to one build of the scripted driver, through the same library
// instance that the workbench binds (dlopen hands out one handle per file).
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeDriverControl.h"

namespace tessaline::testing {

// Loads one build of the fake driver and binds its control functions; each instance resets the
// driver both when made and when destroyed, so a test starts and ends with no calls, frames, hook
// or receive thread left.
class FakeDriver {
public:
    // file: libcorvane.so, libhalvend.so or libusbcan32.so in the fake drivers folder.
    explicit FakeDriver(const std::string& file) {
        const std::string path = std::string(FAKE_DRIVER_DIR) + "/" + file;
        // RTLD_NOW resolves every symbol at load, so a broken build fails here rather than at a
        // later call.
        library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) throw std::runtime_error("cannot load " + path);
        // Each Bind throws if the symbol is absent, so a constructed FakeDriver has every pointer
        // below set.
        Bind("FakeUcan_Reset", reset);
        Bind("FakeUcan_SetResult", setResult);
        Bind("FakeUcan_SetCanStatus", setCanStatus);
        Bind("FakeUcan_SetUsbStatus", setUsbStatus);
        Bind("FakeUcan_CallCount", callCount);
        Bind("FakeUcan_CallName", callName);
        Bind("FakeUcan_WrittenCount", writtenCount);
        Bind("FakeUcan_Written", written);
        Bind("FakeUcan_SetWriteHook", setWriteHook);
        Bind("FakeUcan_Deliver", deliver);
        Bind("FakeUcan_SetReceiveLimit", setReceiveLimit);
        Bind("FakeUcan_RaiseEvent", raiseEvent);
        Bind("FakeUcan_RaiseConnectEvent", raiseConnectEvent);
        Bind("FakeUcan_WaitIdle", waitIdle);
        Bind("FakeUcan_CallbackThread", callbackThread);
        Bind("FakeUcan_Name", name);
        reset();
    }
    ~FakeDriver() {
        reset();
        dlclose(library_);
    }
    FakeDriver(const FakeDriver&) = delete;
    FakeDriver& operator=(const FakeDriver&) = delete;

    std::vector<std::string> Calls() const {
        std::vector<std::string> names;
        // Each name is copied at once: the pointer the driver returns points into its call record,
        // which later calls can move.
        for (std::size_t i = 0; i < callCount(); ++i) names.emplace_back(callName(i));
        return names;
    }
    std::vector<CanFrame> WrittenFrames() const {
        // Sized by the count read first; a frame written after that is not included.
        std::vector<CanFrame> frames(writtenCount());
        for (std::size_t i = 0; i < frames.size(); ++i) written(i, &frames[i]);
        return frames;
    }
    void Deliver(const std::vector<CanFrame>& frames) { deliver(frames.data(), frames.size()); }
    // Gives the receive thread up to 5000 ms; false means it was still busy or had jobs left.
    bool WaitIdle() { return waitIdle(5000) != 0; }

    decltype(&FakeUcan_Reset) reset;
    decltype(&FakeUcan_SetResult) setResult;
    decltype(&FakeUcan_SetCanStatus) setCanStatus;
    decltype(&FakeUcan_SetUsbStatus) setUsbStatus;
    decltype(&FakeUcan_CallCount) callCount;
    decltype(&FakeUcan_CallName) callName;
    decltype(&FakeUcan_WrittenCount) writtenCount;
    decltype(&FakeUcan_Written) written;
    decltype(&FakeUcan_SetWriteHook) setWriteHook;
    decltype(&FakeUcan_Deliver) deliver;
    decltype(&FakeUcan_SetReceiveLimit) setReceiveLimit;
    decltype(&FakeUcan_RaiseEvent) raiseEvent;
    decltype(&FakeUcan_RaiseConnectEvent) raiseConnectEvent;
    decltype(&FakeUcan_WaitIdle) waitIdle;
    decltype(&FakeUcan_CallbackThread) callbackThread;
    decltype(&FakeUcan_Name) name;

private:
    template <typename Fn>
    void Bind(const char* symbol, Fn& target) {
        // dlsym returns void*, cast to the exact pointer type declared for the symbol.
        target = reinterpret_cast<Fn>(dlsym(library_, symbol));
        if (target == nullptr) throw std::runtime_error(std::string("missing ") + symbol);
    }

    void* library_ = nullptr;
};

// A data frame as a device sends it to the workbench.
inline CanFrame DeviceFrame(std::uint32_t id, std::uint8_t dlc, std::uint8_t formatExtra = 0) {
    CanFrame f{};
    f.Id = id;
    // The extended-format flag is always set; formatExtra adds bits to it.
    f.FrameFormat = static_cast<std::uint8_t>(UCAN_FORMAT_EXTENDED | formatExtra);
    f.Dlc = dlc;
    // All eight data bytes are set to 1 to 8 whatever the dlc.
    for (std::uint8_t i = 0; i < 8; ++i) f.Data[i] = static_cast<std::uint8_t>(i + 1);
    return f;
}

}  // namespace tessaline::testing
