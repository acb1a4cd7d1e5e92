/*
 * Runs the watch log's writer thread. Open, Post and Close append sinks, lines and close markers
 * to one queue under lock_, and Run takes them in order, handling each outside the lock with busy_
 * set. Stop and WaitUntilWritten wait on changed_ for an empty queue and an idle thread; Stop then
 * discards what remains, counting the lines, and joins.
 */
#include "app/monitor/LogWriter.h"

#include <pthread.h>

#include <utility>

namespace tessaline {

LogWriter::LogWriter(std::function<void(const std::string&)> report) : report_(std::move(report)) {
    thread_ = std::thread([this] { Run(); });
}

void LogWriter::Stop(std::chrono::milliseconds flushLimit) {
    {
        ucan::MutexLock lock(lock_);
        if (stop_) return;
        // The wait may time out; the lines still queued are then counted as dropped, while sinks
        // and close markers are discarded uncounted.
        changed_.WaitFor(lock_, flushLimit, [&]() REQUIRES(lock_) { return entries_.empty() && !busy_; });
        stop_ = true;
        dropped_ += lines_;
        lines_ = 0;
        entries_.clear();
    }
    changed_.NotifyAll();
    thread_.join();
}

void LogWriter::Open(std::unique_ptr<LogSink> sink) {
    {
        ucan::MutexLock lock(lock_);
        entries_.emplace_back(std::move(sink));
    }
    changed_.NotifyAll();
}

bool LogWriter::Post(std::string line) {
    {
        ucan::MutexLock lock(lock_);
        if (stop_ || lines_ >= kCapacity) {
            ++dropped_;
            return false;
        }
        entries_.emplace_back(std::move(line));
        ++lines_;
    }
    changed_.NotifyAll();
    return true;
}

void LogWriter::Close() {
    {
        ucan::MutexLock lock(lock_);
        entries_.emplace_back(Closing{});
    }
    changed_.NotifyAll();
}

std::uint64_t LogWriter::Dropped() const {
    ucan::MutexLock lock(lock_);
    return dropped_;
}

std::optional<std::string> LogWriter::WriteFailure() const {
    ucan::MutexLock lock(lock_);
    return failure_;
}

bool LogWriter::WaitUntilWritten(std::chrono::milliseconds timeout) {
    ucan::MutexLock lock(lock_);
    return changed_.WaitFor(lock_, timeout, [&]() REQUIRES(lock_) { return entries_.empty() && !busy_; });
}

void LogWriter::Run() {
    pthread_setname_np(pthread_self(), "LogWriter");
    for (;;) {
        Entry entry;
        {
            ucan::MutexLock lock(lock_);
            changed_.Wait(lock_, [&]() REQUIRES(lock_) { return stop_ || !entries_.empty(); });
            // An empty queue here means stop_ is set, so the loop ends only once Stop has cleared
            // the queue.
            if (entries_.empty()) break;
            entry = std::move(entries_.front());
            entries_.pop_front();
            // lines_ counts only queued strings, so Post's capacity check ignores sinks and close
            // markers.
            if (std::holds_alternative<std::string>(entry)) --lines_;
            busy_ = true;
        }
        Handle(entry);
        {
            ucan::MutexLock lock(lock_);
            busy_ = false;
        }
        changed_.NotifyAll();
    }
    sink_.reset();
}

void LogWriter::Handle(Entry& entry) {
    if (auto* sink = std::get_if<std::unique_ptr<LogSink>>(&entry)) {
        sink_ = std::move(*sink);
        ucan::MutexLock lock(lock_);
        // A new log starts without a failure, so its own first write error is reported.
        failure_.reset();
    } else if (const auto* line = std::get_if<std::string>(&entry)) {
        if (sink_) Failed(sink_->Write(*line));
    } else if (sink_) {
        Failed(sink_->Close());
        sink_.reset();
    }
}

void LogWriter::Failed(std::optional<std::string> failure) {
    if (!failure) return;
    {
        ucan::MutexLock lock(lock_);
        // Only a log's first failure is kept and reported; later ones stay silent.
        if (failure_) return;
        failure_ = failure;
    }
    report_(*failure);
}

}  // namespace tessaline
