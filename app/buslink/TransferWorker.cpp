/*
 * Runs one transfer's Execute on its own thread and reports its end. The thread writes result_
 * before it sets finished_ under finishLock_ and wakes the waiters, so Finished and
 * WaitUntilFinished see true only after the result is stored. WaitFor joins the thread, and two
 * deadlines on the path's clock bound the run.
 */
#include "app/buslink/TransferWorker.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaline {

TransferWorker::TransferWorker(TransferPath path, std::uint8_t nodeAddress, std::uint8_t blockRegister,
                               std::chrono::milliseconds idle, std::chrono::milliseconds total)
    : path_(path), node_(nodeAddress), reg_(blockRegister), idleTimeout_(idle), totalTimeout_(total) {}

void TransferWorker::Start() {
    thread_ = std::thread([this] {
        // The lowest priority an unprivileged thread can take: the transfer yields to
        // everything else, yet still runs on a busy machine (unlike SCHED_IDLE).
        setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
        result_ = Execute();
        {
            ucan::MutexLock lock(finishLock_);
            finished_ = true;
        }
        finishedChanged_.NotifyAll();
    });
}

void TransferWorker::Stop() {
    // Pump checks the flag only between its 50 ms waits, so Stop can block for about one wait plus
    // the handling of the frames taken then.
    terminate_.store(true, std::memory_order_release);
    if (thread_.joinable()) thread_.join();
}

bool TransferWorker::Finished() const {
    ucan::MutexLock lock(finishLock_);
    return finished_;
}

bool TransferWorker::WaitUntilFinished(std::chrono::milliseconds timeout) const {
    ucan::MutexLock lock(finishLock_);
    return finishedChanged_.WaitFor(finishLock_, timeout, [this]() REQUIRES(finishLock_) { return finished_; });
}

TransferResult TransferWorker::WaitFor() {
    // Once joined, the thread is no longer joinable, so a later call returns the stored result at
    // once.
    if (thread_.joinable()) thread_.join();
    return result_;
}

void TransferWorker::StartDeadlines() {
    const auto now = path_.clock.Now();
    idleDeadline_ = now + idleTimeout_;
    totalDeadline_ = now + totalTimeout_;
}

bool TransferWorker::DeadlinePassed() const {
    const auto now = path_.clock.Now();
    // Either deadline ends the transfer; the idle one moves on with RestartIdleDeadline, the total
    // one never moves.
    return now >= idleDeadline_ || now >= totalDeadline_;
}

}  // namespace tessaline
