// A mutex, its scoped lock and a condition variable that clang's thread-safety
// analysis understands (the standard library's are not annotated). Fields say
// GUARDED_BY(lock_); functions that expect the lock held say REQUIRES(lock_).
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "thread_annotations.h"

namespace ucan {

class CAPABILITY("mutex") Mutex {
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }

private:
    friend class CondVar;
    std::mutex mutex_;
};

// Holds the mutex from construction to destruction.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~MutexLock() RELEASE() { mutex_.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& mutex_;
};

// Waits release the mutex while they wait and hold it again when they return. A
// predicate that reads guarded fields says so: [&]() REQUIRES(lock_) { ... }.
class CondVar {
public:
    void NotifyOne() { changed_.notify_one(); }
    void NotifyAll() { changed_.notify_all(); }

    template <typename Pred>
    void Wait(Mutex& mutex, Pred pred) REQUIRES(mutex) {
        std::unique_lock lock(mutex.mutex_, std::adopt_lock);
        changed_.wait(lock, pred);
        lock.release();
    }

    // False when timeout passed with pred still false.
    template <typename Rep, typename Period, typename Pred>
    bool WaitFor(Mutex& mutex, std::chrono::duration<Rep, Period> timeout, Pred pred) REQUIRES(mutex) {
        std::unique_lock lock(mutex.mutex_, std::adopt_lock);
        const bool held = changed_.wait_for(lock, timeout, pred);
        lock.release();
        return held;
    }

private:
    std::condition_variable changed_;
};

}  // namespace ucan
