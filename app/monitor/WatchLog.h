// The watch log (".ASC"): one line per sample of all rows, each row giving the time
// and value text of its newest value, "hh:mm:ss.zzz;value;" or ";;" without one.
// A line is written when a row gets its second value since the line before, so the
// value that causes a line opens the next one. Lines go straight to the file.
//
// Not thread-safe: the watch list's lock guards it together with the rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/Clock.h"
#include "app/OutputFile.h"
#include "app/monitor/WatchRow.h"

namespace tessaline {

class WatchLog {
public:
    WatchLog() = default;
    ~WatchLog() { Stop(); }
    WatchLog(const WatchLog&) = delete;
    WatchLog& operator=(const WatchLog&) = delete;

    // Opens path as OutputFile does (a regular file is created anew, a device or
    // FIFO written through, "-" is standard output) and starts logging; the reason
    // on failure, and then nothing is logged. The caller empties the rows' pending
    // fields.
    std::optional<std::string> Start(const std::string& path);
    // Closes the file; pending fields are not written.
    void Stop();
    bool Active() const { return file_.IsOpen(); }
    // The first line that could not be written since Start, with the reason; kept
    // after Stop, so whoever ends logging can tell that the file is incomplete.
    const std::optional<std::string>& WriteFailure() const { return writeFailure_; }

    // Records per minute, 0 for no limit. Negative counts as no limit too.
    void SetMaxRate(int recordsPerMinute) { maxRate_ = recordsPerMinute; }
    int MaxRate() const { return maxRate_; }

    // A value arrived for rows[row] at now; timeText is its time of day. Returns the
    // reason when a line could not be written, only for the first failure since
    // Start: the caller reports it once, and logging goes on.
    std::optional<std::string> Step(std::vector<WatchRow>& rows, std::size_t row, std::string_view timeText,
                                    std::string_view valueText, Clock::TimePoint now);

private:
    bool LineAllowed(Clock::TimePoint now) const;
    std::optional<std::string> WriteLine(std::vector<WatchRow>& rows);

    OutputFile file_;
    int maxRate_ = 0;
    // Before the first line of the run no line is held back.
    std::optional<Clock::TimePoint> lastLine_;
    std::optional<std::string> writeFailure_;
};

}  // namespace tessaline
