// The remote-control library's engine: the catalogue of FARROWMEDE.CSV, one bus
// connection through the workbench's bus link and drivers, register reads that
// wait for the device's answer, writes, and per-register logs filled by a worker
// that takes every value frame from the receive queue. Every method returns a
// result code of farrowmede.h. Calls may come from any thread and run one at a time.
// Time-outs and log time stamps are counted on the clock it is given.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "Catalogue.h"
#include "RegisterLog.h"
#include "app/Clock.h"
#include "app/UserPort.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/FrameInterest.h"
#include "app/buslink/ReceiveDispatch.h"

namespace farrowmede {

// Nobody watches the library: driver texts and frame echoes go nowhere; the codes
// say what went wrong.
class SilentUserPort final : public tessaline::UserPort {
public:
    void AddEvent(std::uint8_t, std::uint8_t, const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void ShowError(const std::string&) override {}
    void EchoFrame(const CanFrame&, tessaline::FrameDirection) override {}
    void RunOnGuiThread(const std::function<void()>& call) override { call(); }
};

// Value frames are all the library listens to; the worker sorts them out.
class ValueFrames final : public tessaline::FrameInterest {
public:
    bool Wants(const CanFrame& frame) const override;
};

class Farrowmede {
public:
    static constexpr int kLargestLog = 1 << 20;

    // driverDirectory: where libhalvend.so and libcorvane.so lie.
    explicit Farrowmede(std::string driverDirectory, tessaline::Clock& clock = tessaline::SystemClock());
    ~Farrowmede();
    Farrowmede(const Farrowmede&) = delete;
    Farrowmede& operator=(const Farrowmede&) = delete;

    // type 0 USB, 1 serial on comPort. Reads FARROWMEDE.CSV from the current directory first.
    int Connect(int type, int comPort);
    int Disconnect();

    // A name longer than maxLength characters gives FM_BUFFER_TOO_SHORT and leaves
    // the listing where it was: the next call offers the same name again.
    int FirstDevice(std::size_t maxLength, std::string& name);
    int NextDevice(std::size_t maxLength, std::string& name);
    int FirstRegister(std::string_view device, std::size_t maxLength, std::string& name);
    int NextRegister(std::size_t maxLength, std::string& name);

    int ReadText(std::string_view device, std::string_view reg, std::string& text, std::chrono::milliseconds timeout,
                 int retries);
    int ReadNumber(std::string_view device, std::string_view reg, double& value, std::chrono::milliseconds timeout,
                   int retries);
    int WriteText(std::string_view device, std::string_view reg, std::string_view text, bool nonVolatile);
    int WriteNumber(std::string_view device, std::string_view reg, double value, bool nonVolatile);

    int StartLog(std::string_view device, std::string_view reg, int size);
    int StopLog(std::string_view device, std::string_view reg);
    // An entry whose text is longer than maxLength characters stays in the log: FM_BUFFER_TOO_SHORT.
    int TakeLogText(std::string_view device, std::string_view reg, std::size_t maxLength, std::string& text,
                    std::int32_t& timeStamp);
    int TakeLogNumber(std::string_view device, std::string_view reg, double& value, std::int32_t& timeStamp);

    // For callers that wait for values rather than poll: true once the register's
    // log has been offered at least count values since it started (dropped ones
    // included); false after timeout or when it is not logged.
    bool WaitForLogged(std::string_view device, std::string_view reg, std::uint64_t count,
                       std::chrono::milliseconds timeout);

private:
    int Find(std::string_view device, std::string_view reg, tessaline::MenuItemType*& item) const;
    // FM_OK with the register and the value its device answered.
    int Read(std::string_view device, std::string_view reg, std::chrono::milliseconds timeout, int retries,
             tessaline::MenuItemType*& item, tessaline::TaggedValue& value);
    // One request of a read: the value of the answer that the request brought, if any.
    std::optional<tessaline::TaggedValue> Request(tessaline::MenuItemType& item, std::uint8_t flags,
                                                  std::chrono::milliseconds timeout);
    // Until the pending read is answered (true) or timeout has passed on the clock.
    bool WaitForAnswer(std::unique_lock<std::mutex>& state, std::chrono::milliseconds timeout);
    // The device answers each read request and each write with a value frame, in the
    // order they reach it. owed_ counts, per register, the answers still to come.
    void Owe(tessaline::MenuItemType& item);
    void Forgive(tessaline::MenuItemType& item);
    // True when frame is the pending read's own answer.
    bool TakeAnswer(const CanFrame& frame);
    // Given: the text or the number a caller wants written.
    template <typename Given>
    int WriteChecked(std::string_view device, std::string_view reg, Given value, bool nonVolatile);
    int Write(tessaline::MenuItemType& item, const tessaline::TaggedValue& value, bool nonVolatile);
    // Takes the oldest entry of the register's log when accept(its entry) says so.
    int TakeLog(std::string_view device, std::string_view reg, const std::function<bool(const LogEntry&)>& accept,
                std::optional<TakenEntry>& taken);
    void StartWorker();
    void StopWorker();
    void Work();
    void OnFrame(const CanFrame& frame);
    std::int32_t Stamp() const;

    tessaline::Clock& clock_;
    SilentUserPort user_;
    tessaline::ReceiveDispatch dispatch_{user_};
    tessaline::BusLink link_;
    ValueFrames valueFrames_;
    Catalogue catalogue_;

    // One call at a time; taken before stateLock_.
    std::mutex callLock_;
    bool connected_ = false;
    tessaline::Clock::TimePoint connectedAt_;
    std::size_t deviceCursor_ = 0;
    const CatalogueDevice* registerDevice_ = nullptr;
    std::size_t registerCursor_ = 0;

    // What the worker shares with the callers.
    mutable std::mutex stateLock_;
    std::condition_variable stateChanged_;
    // A read's own answer comes after those the device owed when its request went
    // out; the ones before it answer earlier requests (a write, a read that timed
    // out) and may hold a value older than the read.
    struct PendingRead {
        // No default member initialisers: with them, clang finds no default
        // constructor for the optional below while this class is incomplete.
        tessaline::MenuItemType* item;
        unsigned earlierAnswers;
        std::optional<tessaline::TaggedValue> answer;
        // A device that leaves a write unanswered leaves one answer owed for ever;
        // when the time-out comes, the newest value after the request is the read's.
        std::optional<tessaline::TaggedValue> newest;
    };
    std::optional<PendingRead> pendingRead_;
    std::map<tessaline::MenuItemType*, unsigned> owed_;
    std::map<tessaline::MenuItemType*, RegisterLog> logs_;
    bool stopWorker_ = false;
    std::thread worker_;
};

}  // namespace farrowmede
