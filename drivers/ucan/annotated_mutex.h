// A mutex, its scoped lock and a condition variable that clang's thread-safety
// analysis understands (the standard library's are not annotated). Fields say
// GUARDED_BY(lock_); functions that expect the lock held say REQUIRES(lock_).
#pragma once

#include <atomic>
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

// A mutex of one byte, for what exists a million times over (the value of every
// record of a large CSV file) and is held only to copy a value. A waiter sleeps on
// the byte as on a futex; there is no condition variable for it.
class CAPABILITY("mutex") ByteMutex {
public:
    ByteMutex() = default;
    ByteMutex(const ByteMutex&) = delete;
    ByteMutex& operator=(const ByteMutex&) = delete;

    void Lock() ACQUIRE() {
        while (locked_.test_and_set(std::memory_order_acquire)) locked_.wait(true, std::memory_order_relaxed);
    }
    void Unlock() RELEASE() {
        locked_.clear(std::memory_order_release);
        locked_.notify_one();
    }

private:
    std::atomic_flag locked_;
};

// Holds the mutex from construction to destruction.
template <typename M>
class SCOPED_CAPABILITY BasicMutexLock {
public:
    explicit BasicMutexLock(M& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~BasicMutexLock() RELEASE() { mutex_.Unlock(); }
    BasicMutexLock(const BasicMutexLock&) = delete;
    BasicMutexLock& operator=(const BasicMutexLock&) = delete;

private:
    M& mutex_;
};
using MutexLock = BasicMutexLock<Mutex>;
using ByteMutexLock = BasicMutexLock<ByteMutex>;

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
