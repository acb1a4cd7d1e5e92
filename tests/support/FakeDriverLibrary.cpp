// A scripted Ucan driver for tests: records every call in order, returns scripted
// results, and raises the callbacks from a receive thread of its own, as a real
// driver does, so the workbench's binding and drain run across dlopen and threads.
#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "FakeDriverControl.h"

namespace {

// One entry of the call log; only the entry point's name is kept.
struct Call {
    std::string name;
};

// A job for the receive thread: a frame to queue and announce, or an event to raise.
// A batch of frames is queued at once and then announced once per frame, as a real
// driver that is a little ahead of its callback would.
struct FrameJob {
    std::vector<CanFrame> frames;
};
struct EventJob {
    std::uint8_t event;
};
struct ConnectJob {
    std::uint8_t event;
};
using Job = std::variant<FrameJob, EventJob, ConnectJob>;

// All of the fake's state, behind one mutex; changed is notified when jobs arrive, the receive
// thread goes idle, stop is set or a hook call returns, and every waiter rechecks its own
// condition.
struct Driver {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Call> calls;
    std::vector<CanFrame> written;
    // Scripted return codes by entry-point name; a name missing here returns UCAN_OK.
    std::map<std::string, std::uint8_t> results;
    std::uint16_t canStatus = 0;
    std::uint16_t usbStatus = 0;  // given once, like the packet count of the system's drivers
    FakeUcanWriteHook writeHook = nullptr;
    void* writeHookContext = nullptr;
    int hookCallsRunning = 0;  // calls of a hook taken under the lock and not yet returned
    UcanEventCallback eventCallback = nullptr;
    UcanConnectCallback connectCallback = nullptr;
    // Frames waiting for UcanReadCanMsg, filled by the receive thread or, with a limit, by Deliver
    // itself.
    std::deque<CanFrame> rxQueue;
    std::size_t receiveLimit = 0;  // 0: none
    bool overrun = false;          // a frame found the limited queue full since the last status
    std::deque<Job> jobs;
    // True while the receive thread runs a job's callbacks with the lock released, so WaitIdle
    // cannot report idle in that gap.
    bool busy = false;
    bool stop = false;
    std::thread receiver;
    // pthread id of the thread that last ran a job.
    std::uint64_t callbackThread = 0;

    // Keeps the process free of a running thread at exit even if a test forgot to deinit.
    ~Driver() {
        {
            std::lock_guard guard(lock);
            stop = true;
        }
        changed.notify_all();
        if (receiver.joinable()) receiver.join();
    }
};

// A function-local static: one Driver per loaded library, made on first use and destroyed at
// unload or exit, when its destructor stops the receive thread.
Driver& State() {
    static Driver driver;
    return driver;
}

// Logs the call and returns its scripted result, so every recorded entry point fails or succeeds
// as the test set it.
std::uint8_t Record(const char* name) {
    Driver& d = State();
    std::lock_guard lock(d.lock);
    d.calls.push_back({name});
    const auto scripted = d.results.find(name);
    return scripted == d.results.end() ? std::uint8_t{UCAN_OK} : scripted->second;
}

// Runs jobs one at a time until stop; stop is checked before any pending job, so jobs left at stop
// stay queued.
void ReceiveLoop() {
    Driver& d = State();
    std::unique_lock lock(d.lock);
    for (;;) {
        d.changed.wait(lock, [&] { return d.stop || !d.jobs.empty(); });
        if (d.stop) return;
        const Job job = std::move(d.jobs.front());
        d.jobs.pop_front();
        d.busy = true;
        UcanEventCallback eventCallback = d.eventCallback;
        UcanConnectCallback connectCallback = d.connectCallback;
        std::uint8_t event = 0;
        std::size_t repeat = 1;
        bool connectEvent = false;
        // A batch is queued whole before any callback, then one receive event per frame: three
        // frames give three events, and the first callback can already read all three; an empty
        // batch raises none.
        if (const auto* f = std::get_if<FrameJob>(&job)) {
            d.rxQueue.insert(d.rxQueue.end(), f->frames.begin(), f->frames.end());
            event = UCAN_EVENT_RECEIVE;
            repeat = f->frames.size();
        } else if (const auto* e = std::get_if<EventJob>(&job)) {
            event = e->event;
        } else {
            event = std::get<ConnectJob>(job).event;
            connectEvent = true;
        }
        d.callbackThread = static_cast<std::uint64_t>(pthread_self());
        // Callbacks are copied under the lock and called without it, because a callback calls
        // UcanReadCanMsg and other entry points that take the lock.
        lock.unlock();
        for (std::size_t i = 0; i < repeat; ++i) {
            if (connectEvent) {
                if (connectCallback) connectCallback(event, 0);
            } else if (eventCallback) {
                eventCallback(0, event);
            }
        }
        lock.lock();
        // busy is cleared and waiters woken only after every callback of the job has returned.
        d.busy = false;
        d.changed.notify_all();
    }
}

void StartReceiver() {
    Driver& d = State();
    std::lock_guard lock(d.lock);
    // Already running: nothing changes, so queued frames survive a second UcanInitCan.
    if (d.receiver.joinable()) return;
    d.stop = false;
    // A new run starts with an empty receive queue; jobs already queued are kept.
    d.rxQueue.clear();
    d.receiver = std::thread(ReceiveLoop);
}

void StopReceiver() {
    Driver& d = State();
    std::thread receiver;
    {
        std::lock_guard lock(d.lock);
        d.stop = true;
        // The thread is taken out under the lock and joined after releasing it, since the loop
        // needs the lock to see stop.
        receiver = std::move(d.receiver);
    }
    d.changed.notify_all();
    if (receiver.joinable()) receiver.join();
}

// A write may have taken the old hook and not yet called it; its context must
// outlive that call, so the change is over only when no call is left running.
void ReplaceWriteHook(Driver& d, std::unique_lock<std::mutex>& lock, FakeUcanWriteHook hook, void* context) {
    d.writeHook = hook;
    d.writeHookContext = context;
    // The new hook is set before waiting, so writes from now on take it; the wait covers only
    // calls that took the old one, and from inside a hook it would wait on itself.
    d.changed.wait(lock, [&] { return d.hookCallsRunning == 0; });
}

void Enqueue(Job job) {
    Driver& d = State();
    {
        std::lock_guard lock(d.lock);
        d.jobs.push_back(job);
    }
    d.changed.notify_all();
}

}  // namespace

extern "C" {

UCAN_EXPORT uint32_t UcanGetVersion(void) {
    Record("UcanGetVersion");
    return 0;
}
UCAN_EXPORT UcanResult UcanInitHwConnectControl(UcanConnectCallback callback) {
    const auto r = Record("UcanInitHwConnectControl");
    std::lock_guard lock(State().lock);
    State().connectCallback = callback;
    return r;
}
UCAN_EXPORT UcanResult UcanDeinitHwConnectControl(void) { return Record("UcanDeinitHwConnectControl"); }
// Only the event callback is kept; the handle and the other argument are ignored.
UCAN_EXPORT UcanResult UcanInitHardware(UcanHandle*, uint8_t, UcanEventCallback callback) {
    const auto r = Record("UcanInitHardware");
    std::lock_guard lock(State().lock);
    State().eventCallback = callback;
    return r;
}
UCAN_EXPORT UcanResult UcanGetHardwareInfo(UcanHandle, void*) { return Record("UcanGetHardwareInfo"); }
UCAN_EXPORT UcanResult UcanInitCan(UcanHandle, uint8_t, uint8_t, uint32_t, uint32_t) {
    const auto r = Record("UcanInitCan");
    // The receive thread starts only when UcanInitCan succeeds; a scripted failure leaves no
    // thread.
    if (r == UCAN_OK) StartReceiver();
    return r;
}
UCAN_EXPORT UcanResult UcanSetBaudrate(UcanHandle, uint8_t, uint8_t) { return Record("UcanSetBaudrate"); }
#ifndef FAKE_OMIT_SET_ACCEPTANCE
// Built only without FAKE_OMIT_SET_ACCEPTANCE, giving a build of the library that has no
// UcanSetAcceptance symbol.
UCAN_EXPORT UcanResult UcanSetAcceptance(UcanHandle, uint32_t, uint32_t) { return Record("UcanSetAcceptance"); }
#endif
UCAN_EXPORT UcanResult UcanResetCan(UcanHandle) { return Record("UcanResetCan"); }
UCAN_EXPORT UcanResult UcanReadCanMsg(UcanHandle, CanFrame* frame) {
    // Not recorded: the drain calls it once per frame plus once more.
    Driver& d = State();
    std::lock_guard lock(d.lock);
    // An empty queue answers UCAN_WARN_NO_DATA, even while the receive thread is stopped.
    if (d.rxQueue.empty()) return UCAN_WARN_NO_DATA;
    *frame = d.rxQueue.front();
    d.rxQueue.pop_front();
    return UCAN_OK;
}
UCAN_EXPORT UcanResult UcanWriteCanMsg(UcanHandle, CanFrame* frame) {
    // The frame is recorded and the hook called even when a failure is scripted for this entry
    // point.
    const auto r = Record("UcanWriteCanMsg");
    Driver& d = State();
    FakeUcanWriteHook hook = nullptr;
    void* context = nullptr;
    {
        std::lock_guard lock(d.lock);
        d.written.push_back(*frame);
        hook = d.writeHook;
        context = d.writeHookContext;
        // Counting the call under the same lock that handed out the hook lets ReplaceWriteHook
        // know when the old context is no longer in use.
        if (hook) ++d.hookCallsRunning;
    }
    if (hook) {
        // Called without the lock, so a hook may use the control functions, Deliver among them.
        hook(frame, context);
        {
            std::lock_guard lock(d.lock);
            --d.hookCallsRunning;
        }
        d.changed.notify_all();
    }
    return r;
}
UCAN_EXPORT UcanResult UcanGetStatus(UcanHandle, UcanStatus* status) {
    const auto r = Record("UcanGetStatus");
    std::lock_guard lock(State().lock);
    // Overrun adds its bit to the scripted CAN status and is cleared by this read; the USB status
    // is handed out once and then reads 0.
    status->CanStatus = static_cast<uint16_t>(State().canStatus | (State().overrun ? 0x0040 : 0));
    State().overrun = false;
    status->UsbStatus = std::exchange(State().usbStatus, std::uint16_t{0});
    return r;
}
UCAN_EXPORT UcanResult UcanDeinitCan(UcanHandle) {
    const auto r = Record("UcanDeinitCan");
    // Stops the receive thread whatever result is scripted.
    StopReceiver();
    return r;
}
UCAN_EXPORT UcanResult UcanDeinitHardware(UcanHandle) {
    const auto r = Record("UcanDeinitHardware");
    std::lock_guard lock(State().lock);
    // Callbacks are dropped; a job run after this raises nothing.
    State().eventCallback = nullptr;
    State().connectCallback = nullptr;
    return r;
}

UCAN_EXPORT void FakeUcan_Reset(void) {
    // The receive thread is stopped first, so no callback runs while the state is cleared;
    // callbacks and callbackThread are left as they were.
    StopReceiver();
    Driver& d = State();
    std::unique_lock lock(d.lock);
    d.calls.clear();
    d.written.clear();
    d.results.clear();
    d.canStatus = 0;
    d.usbStatus = 0;
    d.rxQueue.clear();
    d.receiveLimit = 0;
    d.overrun = false;
    d.jobs.clear();
    // Clears the hook last and waits for any running hook call to return.
    ReplaceWriteHook(d, lock, nullptr, nullptr);
}
UCAN_EXPORT void FakeUcan_SetResult(const char* name, uint8_t code) {
    std::lock_guard lock(State().lock);
    State().results[name] = code;
}
UCAN_EXPORT void FakeUcan_SetCanStatus(uint16_t status) {
    std::lock_guard lock(State().lock);
    State().canStatus = status;
}
UCAN_EXPORT void FakeUcan_SetUsbStatus(uint16_t status) {
    std::lock_guard lock(State().lock);
    State().usbStatus = status;
}
UCAN_EXPORT size_t FakeUcan_CallCount(void) {
    std::lock_guard lock(State().lock);
    return State().calls.size();
}
UCAN_EXPORT const char* FakeUcan_CallName(size_t index) {
    std::lock_guard lock(State().lock);
    // Out of range yields an empty name; the pointer holds only until the call log next changes.
    return index < State().calls.size() ? State().calls[index].name.c_str() : "";
}
UCAN_EXPORT size_t FakeUcan_WrittenCount(void) {
    std::lock_guard lock(State().lock);
    return State().written.size();
}
UCAN_EXPORT void FakeUcan_Written(size_t index, CanFrame* frame) {
    std::lock_guard lock(State().lock);
    if (index < State().written.size()) *frame = State().written[index];
}
UCAN_EXPORT void FakeUcan_SetWriteHook(FakeUcanWriteHook hook, void* context) {
    Driver& d = State();
    std::unique_lock lock(d.lock);
    ReplaceWriteHook(d, lock, hook, context);
}
UCAN_EXPORT void FakeUcan_Deliver(const CanFrame* frames, size_t count) {
    Driver& d = State();
    bool limited = false;
    {
        std::lock_guard lock(d.lock);
        limited = d.receiveLimit > 0;
        // With a limit, frames go straight into the receive queue on the caller's thread: with a
        // limit of 2 and an empty queue, three frames queue two, drop the third and set overrun,
        // and one receive event follows.
        if (limited) {
            for (size_t i = 0; i < count; ++i) {
                if (d.rxQueue.size() < d.receiveLimit) {
                    d.rxQueue.push_back(frames[i]);
                } else {
                    d.overrun = true;
                }
            }
        }
    }
    if (limited) {
        Enqueue(EventJob{UCAN_EVENT_RECEIVE});
        return;
    }
    // Without a limit the frames are copied, so the caller's array need not outlive the call.
    Enqueue(FrameJob{std::vector<CanFrame>(frames, frames + count)});
}
UCAN_EXPORT void FakeUcan_SetReceiveLimit(size_t frames) {
    std::lock_guard lock(State().lock);
    State().receiveLimit = frames;
}
UCAN_EXPORT void FakeUcan_RaiseEvent(uint8_t event) { Enqueue(EventJob{event}); }
UCAN_EXPORT void FakeUcan_RaiseConnectEvent(uint8_t event) { Enqueue(ConnectJob{event}); }
UCAN_EXPORT int FakeUcan_WaitIdle(uint32_t timeoutMs) {
    Driver& d = State();
    std::unique_lock lock(d.lock);
    // 1 once no job is queued and none is running; with jobs queued and the receive thread stopped
    // it times out and returns 0.
    return d.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return d.jobs.empty() && !d.busy; })
               ? 1
               : 0;
}
UCAN_EXPORT uint64_t FakeUcan_CallbackThread(void) {
    std::lock_guard lock(State().lock);
    return State().callbackThread;
}
// FAKE_DRIVER_NAME is set for each build of this library.
UCAN_EXPORT const char* FakeUcan_Name(void) { return FAKE_DRIVER_NAME; }
}
