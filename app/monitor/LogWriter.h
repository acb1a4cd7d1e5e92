// The watch log's writer: lines wait in a bounded queue and a thread of its own
// writes them to the log's sink, so that the watch list's lock, and with it the
// receive path, never waits for a slow disk. A line that finds the queue full is
// dropped and counted.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "annotated_mutex.h"
#include "app/monitor/LogSink.h"

namespace tessaline {

class LogWriter {
public:
    // Lines that may wait: seconds of a fast bus's values, a few hundred kB.
    static constexpr std::size_t kCapacity = 4096;

    // How long the end waits for the lines still queued: a log on a stalled disk must
    // not hold up the program's end.
    static constexpr std::chrono::milliseconds kFinalFlush{2000};

    // report is called on the writer's thread with the first write failure of each
    // log, its closing included; logging goes on.
    explicit LogWriter(std::function<void(const std::string& failure)> report);
    ~LogWriter() { Stop(kFinalFlush); }
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Lines posted from now on go to sink, after those of an earlier log.
    void Open(std::unique_ptr<LogSink> sink) EXCLUDES(lock_);
    // Queues line without waiting; false, and the line counted, when the queue is full
    // or the writer has stopped.
    bool Post(std::string line) EXCLUDES(lock_);
    // The log ends after the lines posted so far; its sink is closed on the writer's thread.
    void Close() EXCLUDES(lock_);
    // Lets the thread write what is queued for up to flushLimit, then drops the lines
    // still waiting (counted) and ends the thread once the write under way returns;
    // the log is closed.
    void Stop(std::chrono::milliseconds flushLimit) EXCLUDES(lock_);

    // Lines dropped since the writer was made.
    std::uint64_t Dropped() const EXCLUDES(lock_);
    // Waits up to timeout until everything queued is written; true when it is.
    bool WaitUntilWritten(std::chrono::milliseconds timeout) EXCLUDES(lock_);
    // The first failure of the newest log that the thread has opened, kept after the
    // log is closed; wait until written to include the lines posted so far.
    std::optional<std::string> WriteFailure() const EXCLUDES(lock_);

private:
    struct Closing {};
    using Entry = std::variant<std::unique_ptr<LogSink>, std::string, Closing>;

    void Run() EXCLUDES(lock_);
    void Handle(Entry& entry) EXCLUDES(lock_);
    // Keeps and reports failure when it is the log's first.
    void Failed(std::optional<std::string> failure) EXCLUDES(lock_);

    const std::function<void(const std::string&)> report_;
    mutable ucan::Mutex lock_;
    ucan::CondVar changed_;
    std::deque<Entry> entries_ GUARDED_BY(lock_);
    std::size_t lines_ GUARDED_BY(lock_) = 0;  // lines among the entries
    bool busy_ GUARDED_BY(lock_) = false;      // the thread is handling an entry
    bool stop_ GUARDED_BY(lock_) = false;
    std::uint64_t dropped_ GUARDED_BY(lock_) = 0;
    std::optional<std::string> failure_ GUARDED_BY(lock_);
    // The writer thread's alone.
    std::unique_ptr<LogSink> sink_;
    std::thread thread_;
};

}  // namespace tessaline
