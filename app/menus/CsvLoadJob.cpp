/*
 * Runs LoadCsv on worker_, which the constructor starts and the destructor joins after setting
 * stopping_. The worker publishes progress in perMille_ and reads stopping_ at each report. At the
 * end it moves its rows and result under lock_ and signals ended_, which Finished,
 * WaitUntilFinished and TakeRows rely on.
 */
#include "app/menus/CsvLoadJob.h"

#include <iterator>
#include <utility>

#include "app/menus/CsvFile.h"

namespace tessaline {

CsvLoadJob::CsvLoadJob(std::string path, ItemList released)
    : worker_([this, path = std::move(path), released = std::move(released)]() mutable { Run(path, std::move(released)); }) {}

CsvLoadJob::~CsvLoadJob() {
    stopping_ = true;
    worker_.join();
}

void CsvLoadJob::Run(const std::string& path, ItemList released) {
    released.clear();
    ItemList rows;
    const CsvLoadResult result = LoadCsv(path, rows, [this](std::size_t done, std::size_t total) {
        // 2,000,000 of 8,000,000 bytes gives 250; a zero total gives 0 instead of a division by
        // zero.
        perMille_.store(total == 0 ? 0 : static_cast<int>(done * 1000 / total), std::memory_order_relaxed);
        return !stopping_.load();
    });
    // Set to 1000 even when stopped or failed, so a progress bar ends full.
    perMille_ = 1000;
    ucan::MutexLock lock(lock_);
    rows_ = std::move(rows);
    result_ = result;
    finished_ = true;
    ended_.NotifyAll();
}

bool CsvLoadJob::Finished() const {
    ucan::MutexLock lock(lock_);
    return finished_;
}

bool CsvLoadJob::WaitUntilFinished(std::chrono::milliseconds timeout) const {
    ucan::MutexLock lock(lock_);
    return ended_.WaitFor(lock_, timeout, [this]() REQUIRES(lock_) { return finished_; });
}

CsvLoadResult CsvLoadJob::TakeRows(ItemList& items) {
    ucan::MutexLock lock(lock_);
    if (items.empty()) {
        // An empty list takes the rows by swap, without moving each record.
        items.swap(rows_);
    } else {
        items.insert(items.end(), std::make_move_iterator(rows_.begin()), std::make_move_iterator(rows_.end()));
        rows_.clear();
    }
    // result_ is reset, so a second call gives false and no rows.
    return std::exchange(result_, CsvLoadResult{false, {}});
}

}  // namespace tessaline
