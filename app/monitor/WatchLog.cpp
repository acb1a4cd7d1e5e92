#include "app/monitor/WatchLog.h"

namespace tessaline {

void WatchLog::Start(LogWriter& writer, std::unique_ptr<LogSink> sink) {
    Stop();
    writer.Open(std::move(sink));
    writer_ = &writer;
}

void WatchLog::Stop() {
    if (writer_ == nullptr) return;
    writer_->Close();
    writer_ = nullptr;
}

void WatchLog::Step(std::vector<WatchRow>& rows, std::size_t row, std::string_view timeText,
                    std::string_view valueText, Clock::TimePoint now) {
    if (!Active() || row >= rows.size()) return;
    if (rows[row].logField != kNoLogValue && LineAllowed(now)) {
        PostLine(rows);
        lastLine_ = now;
    }
    std::string field;
    field.reserve(timeText.size() + valueText.size() + 2);
    field.append(timeText).append(";").append(valueText).append(";");
    rows[row].logField = std::move(field);
}

bool WatchLog::LineAllowed(Clock::TimePoint now) const {
    if (maxRate_ <= 0 || !lastLine_) return true;
    // More than 60 / limit seconds since the last line: limit > 60 s / elapsed.
    const auto elapsed = now - *lastLine_;
    return elapsed > std::chrono::nanoseconds(0) &&
           std::chrono::duration<double>(elapsed).count() * maxRate_ > 60.0;
}

void WatchLog::PostLine(std::vector<WatchRow>& rows) {
    std::string line;
    for (WatchRow& r : rows) {
        line += r.logField;
        r.logField = kNoLogValue;
    }
    line += "\r\n";
    // A full queue drops the line; the writer counts it.
    writer_->Post(std::move(line));
}

}  // namespace tessaline
