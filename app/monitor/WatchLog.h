// The watch log (".ASC"): one line per sample of all rows, each row giving the time
// and value text of its newest value, "hh:mm:ss.zzz;value;" or ";;" without one.
// A line is made when a row gets its second value since the line before, so the
// value that causes a line opens the next one. Lines go to the log writer, whose
// thread writes them; the log itself only composes them.
//
// Not thread-safe: the watch list's lock guards it together with the rows.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "app/Clock.h"
#include "app/monitor/LogSink.h"
#include "app/monitor/LogWriter.h"
#include "app/monitor/WatchRow.h"

namespace tessaline {

class WatchLog {
public:
    WatchLog() = default;
    ~WatchLog() { Stop(); }
    WatchLog(const WatchLog&) = delete;
    WatchLog& operator=(const WatchLog&) = delete;

    // Starts logging into sink through writer, which outlives the log. The caller
    // empties the rows' pending fields.
    void Start(LogWriter& writer, std::unique_ptr<LogSink> sink);
    // Ends the log after the lines made so far; pending fields are not written.
    void Stop();
    bool Active() const { return writer_ != nullptr; }

    // Records per minute, 0 for no limit. Negative counts as no limit too.
    void SetMaxRate(int recordsPerMinute) { maxRate_ = recordsPerMinute; }
    int MaxRate() const { return maxRate_; }

    // A value arrived for rows[row] at now; timeText is its time of day.
    void Step(std::vector<WatchRow>& rows, std::size_t row, std::string_view timeText, std::string_view valueText,
              Clock::TimePoint now);

private:
    bool LineAllowed(Clock::TimePoint now) const;
    void PostLine(std::vector<WatchRow>& rows);

    LogWriter* writer_ = nullptr;
    int maxRate_ = 0;
    // Before the first line of the run no line is held back.
    std::optional<Clock::TimePoint> lastLine_;
};

}  // namespace tessaline
