/*
 * Turns each arriving row value into the watch log. Step keeps the value as the row's pending
 * "time;value;" field, first flushing every row's pending field as one CRLF-ended line when that
 * row already held one and the rate limit lets a line through. Start and Stop open and close the
 * file. Only the first write or close failure of a run is reported; later ones are silent.
 */
#include "app/monitor/WatchLog.h"

namespace tessaline {

std::optional<std::string> WatchLog::Start(const std::string& path) {
    // Closing an earlier run first, then clearing writeFailure_, lets the new run report its own
    // first failure.
    Stop();
    writeFailure_.reset();
    if (auto error = file_.Open(path)) return std::move(error->text);
    return std::nullopt;
}

void WatchLog::Stop() {
    if (!Active()) return;
    // A close error is kept only when no write failure was recorded in this run.
    if (auto error = file_.Close(); error && !writeFailure_) writeFailure_ = std::move(error->text);
}

std::optional<std::string> WatchLog::Step(std::vector<WatchRow>& rows, std::size_t row, std::string_view timeText,
                                          std::string_view valueText, Clock::TimePoint now) {
    if (!Active() || row >= rows.size()) return std::nullopt;
    std::optional<std::string> failure;
    // A field still pending means this is the row's second value since the last line. When the
    // limit holds the line back, the older field is simply overwritten and lost.
    if (rows[row].logField != kNoLogValue && LineAllowed(now)) {
        failure = WriteLine(rows);
        lastLine_ = now;
    }
    std::string field;
    field.reserve(timeText.size() + valueText.size() + 2);
    field.append(timeText).append(";").append(valueText).append(";");
    rows[row].logField = std::move(field);
    return failure;
}

bool WatchLog::LineAllowed(Clock::TimePoint now) const {
    // Example: with maxRate_ 30 a line needs more than 2 s since the last one. After 1.5 s, 1.5 *
    // 30 = 45 is not above 60, so it waits.
    if (maxRate_ <= 0 || !lastLine_) return true;
    // More than 60 / limit seconds since the last line: limit > 60 s / elapsed.
    const auto elapsed = now - *lastLine_;
    // A zero or negative elapsed time, such as after a clock step back, holds the line.
    return elapsed > std::chrono::nanoseconds(0) &&
           std::chrono::duration<double>(elapsed).count() * maxRate_ > 60.0;
}

std::optional<std::string> WatchLog::WriteLine(std::vector<WatchRow>& rows) {
    std::string line;
    for (WatchRow& r : rows) {
        line += r.logField;
        r.logField = kNoLogValue;
    }
    line += "\r\n";
    // The line is lost (a full disk, a removed stick); the next ones are tried.
    auto error = file_.Write(line);
    // Once writeFailure_ is set, later write errors return nullopt, so the caller hears of a
    // failure once per Start.
    if (!error || writeFailure_) return std::nullopt;
    writeFailure_ = error->text;
    return std::move(error->text);
}

}  // namespace tessaline
