// "Offline: Load CSV" on a worker thread, so a window keeps painting and can show how
// far a large file has been read. The rows go into the job's own list; its owner
// takes them once the job has finished.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "annotated_mutex.h"
#include "app/MenuItemType.h"
#include "app/menus/CsvReader.h"

namespace tessaline {

class CsvLoadJob {
public:
    // Starts reading path as LoadCsv does. The records of released go first, on the
    // worker: freeing a million of them takes the GUI thread too long.
    explicit CsvLoadJob(std::string path, ItemList released = {});
    // Stops the reading at its next report and waits for the worker.
    ~CsvLoadJob();
    CsvLoadJob(const CsvLoadJob&) = delete;
    CsvLoadJob& operator=(const CsvLoadJob&) = delete;

    bool Finished() const EXCLUDES(lock_);
    // Waits up to timeout for the end; true when the job has finished.
    bool WaitUntilFinished(std::chrono::milliseconds timeout) const EXCLUDES(lock_);
    // How much of the file has been read, in thousandths.
    int PerMille() const { return perMille_.load(std::memory_order_relaxed); }
    // Once finished: appends the rows read (those before a row that failed) to items
    // and gives the outcome. Only once.
    CsvLoadResult TakeRows(ItemList& items) EXCLUDES(lock_);

private:
    void Run(const std::string& path, ItemList released);

    std::atomic<bool> stopping_{false};
    std::atomic<int> perMille_{0};
    mutable ucan::Mutex lock_;
    mutable ucan::CondVar ended_;
    bool finished_ GUARDED_BY(lock_) = false;
    // Handed over by the worker when it finishes.
    ItemList rows_ GUARDED_BY(lock_);
    CsvLoadResult result_ GUARDED_BY(lock_);
    // Last: started once everything it uses exists.
    std::thread worker_;
};

}  // namespace tessaline
