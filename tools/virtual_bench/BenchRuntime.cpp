#include "BenchRuntime.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <utility>
#include <unistd.h>

#include "ControlCommands.h"
#include "app/tools/FrameMonitorLine.h"

namespace tessaline::bench {
namespace {

using Clock = LinePacer::Clock;

// A real adapter is there the moment its port opens: a workbench that opens the
// port waits at most this long for the bench, which looks this often while idle.
constexpr auto kLinkRetry = std::chrono::milliseconds(10);
constexpr Clock::duration kLongestWait = std::chrono::seconds(1);
// A workbench that holds the port open but stops reading makes the adapter drop
// frames rather than hold an ever longer backlog.
constexpr std::size_t kMaxBacklogBytes = 64 * 1024;

// Waits are kept to the nanosecond: a paced line frees up well within a
// millisecond, and rounding each wait up to whole milliseconds would slow a paced
// stop-and-wait transfer to half of what the line carries.
Clock::duration DurationUntil(Clock::time_point when, Clock::time_point now) {
    if (when <= now) return Clock::duration::zero();
    return std::min(when - now, kLongestWait);
}

timespec ToTimespec(Clock::duration d) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(d);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(d - seconds).count())};
}

}  // namespace

BenchRuntime::BenchRuntime(const BenchDescription& bench, RuntimeOptions options)
    : options_(std::move(options)),
      start_(Clock::now()),
      bus_(bench, BenchTime{0}),
      link_(MakeAdapterLink(options_.protocol)),
      outputPacer_(options_.baud),
      inputPacer_(options_.baud),
      commandFd_(options_.commandFd) {
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

BenchRuntime::~BenchRuntime() {
    Stop();
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

std::optional<std::string> BenchRuntime::Open() {
    if (wakeRead_ < 0) return std::string("cannot create the wake-up pipe");
    return pty_.Open();
}

void BenchRuntime::Start() {
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

void BenchRuntime::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    Wake();
    thread_.join();
}

BenchTime BenchRuntime::Now() const { return std::chrono::duration_cast<BenchTime>(Clock::now() - start_); }

void BenchRuntime::Wake() const {
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost when this write fails.
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &byte, 1);
}

void BenchRuntime::Print(const std::string& text) const {
    if (options_.print && !text.empty()) options_.print(text);
}

void BenchRuntime::Emit(const std::vector<CanFrame>& frames) {
    for (const CanFrame& frame : frames) {
        if (options_.verbose) Print(FrameMonitorLine(frame, FrameDirection::Received) + "\n");
        if (!linkOpen_ || outgoingBytes_ > kMaxBacklogBytes) continue;
        std::vector<std::uint8_t> bytes;
        link_->Write(frame, bytes);
        Queue(std::move(bytes), Clock::now());
    }
}

void BenchRuntime::Queue(std::vector<std::uint8_t> bytes, Clock::time_point now) {
    if (bytes.empty()) return;
    outgoingBytes_ += bytes.size();
    const auto at = outputPacer_.Sent(bytes.size(), now);
    outgoing_.push_back({at, std::move(bytes)});
}

LinePacer::Clock::duration BenchRuntime::PollTimeout(Clock::time_point now) {
    Clock::duration timeout = kLongestWait;
    std::optional<BenchTime> due;
    {
        std::lock_guard lock(busLock_);
        due = bus_.NextDue();
    }
    if (due) timeout = std::min(timeout, DurationUntil(start_ + *due, now));
    // Bytes already due wait for the port to take them (POLLOUT), not for the clock.
    if (!outgoing_.empty() && linkOpen_ && outgoing_.front().at > now) {
        timeout = std::min(timeout, outgoing_.front().at - now);
    }
    if (!arriving_.empty()) timeout = std::min(timeout, DurationUntil(arriving_.front().at, now));
    if (!linkOpen_) timeout = std::min(timeout, DurationUntil(retryLinkAt_, now));
    return timeout;
}

void BenchRuntime::LinkClosed(Clock::time_point now) {
    if (linkOpen_ && options_.verbose) Print("link: the workbench closed the port\n");
    linkOpen_ = false;
    link_->Reset();
    outgoing_.clear();
    outgoingBytes_ = 0;
    arriving_.clear();
    pty_.DiscardQueued();
    retryLinkAt_ = now + kLinkRetry;
}

void BenchRuntime::ReadLink(Clock::time_point now) {
    std::uint8_t bytes[4096];
    const ssize_t count = ::read(pty_.MasterFd(), bytes, sizeof bytes);
    if (count < 0) {
        if (errno == EIO) LinkClosed(now);
        return;
    }
    if (count <= 0) return;
    bytesFromDriver_.fetch_add(static_cast<std::uint64_t>(count), std::memory_order_relaxed);
    // Byte by byte, so that each frame or reply is due when its own last byte is in.
    Arrival arrival;
    for (ssize_t i = 0; i < count; ++i) {
        arrival.at = inputPacer_.Sent(1, now);
        link_->Read(&bytes[i], 1, arrival.frames, arrival.replies);
        if (arrival.frames.empty() && arrival.replies.empty()) continue;
        arriving_.push_back(std::exchange(arrival, Arrival{}));
    }
    TakeArrivals(now);
}

void BenchRuntime::TakeArrivals(Clock::time_point now) {
    while (!arriving_.empty() && arriving_.front().at <= now) {
        const Arrival arrival = std::move(arriving_.front());
        arriving_.pop_front();
        Queue(arrival.replies, now);
        for (const CanFrame& frame : arrival.frames) {
            if (options_.verbose) Print(FrameMonitorLine(frame, FrameDirection::Sent) + "\n");
            std::vector<CanFrame> answers;
            {
                std::lock_guard lock(busLock_);
                answers = bus_.Deliver(frame, Now());
            }
            Emit(answers);
        }
    }
}

void BenchRuntime::WriteLink(Clock::time_point now) {
    while (!outgoing_.empty() && linkOpen_ && outgoing_.front().at <= now) {
        std::vector<std::uint8_t>& bytes = outgoing_.front().bytes;
        // Counted before the write and taken back for what the port refused: once the
        // bytes are written, whoever reads them may ask for the count before this
        // thread would get round to adding them.
        bytesToDriver_.fetch_add(bytes.size(), std::memory_order_relaxed);
        const ssize_t written = ::write(pty_.MasterFd(), bytes.data(), bytes.size());
        bytesToDriver_.fetch_sub(bytes.size() - static_cast<std::size_t>(std::max<ssize_t>(written, 0)),
                                 std::memory_order_relaxed);
        if (written <= 0) {
            if (written < 0 && errno == EIO) LinkClosed(now);
            return;  // EAGAIN: poll says when the port takes more
        }
        outgoingBytes_ -= static_cast<std::size_t>(written);
        if (static_cast<std::size_t>(written) < bytes.size()) {
            bytes.erase(bytes.begin(), bytes.begin() + written);
            return;
        }
        outgoing_.pop_front();
    }
}

void BenchRuntime::RunCommandLine(const std::string& line) {
    CommandResult result;
    {
        std::lock_guard lock(busLock_);
        result = RunCommand(bus_, line, Now());
    }
    Print(result.output);
    if (result.quit && options_.quit) options_.quit();
}

void BenchRuntime::ReadCommands() {
    char text[1024];
    const ssize_t count = ::read(commandFd_, text, sizeof text);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (count <= 0) {
        commandFd_ = -1;  // end of input: the bench goes on without commands
        if (!commandText_.empty()) RunCommandLine(std::exchange(commandText_, std::string()));
        return;
    }
    commandText_.append(text, static_cast<std::size_t>(count));
    for (std::size_t end; (end = commandText_.find('\n')) != std::string::npos;) {
        const std::string line = commandText_.substr(0, end);
        commandText_.erase(0, end + 1);
        RunCommandLine(line);
    }
}

void BenchRuntime::Run(const std::stop_token& stop) {
    // A paced line frees up within microseconds; the kernel's usual 50 us of slack
    // on every timed wait would add up to a second line in a stop-and-wait exchange.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!stop.stop_requested()) {
        TakeArrivals(Clock::now());
        std::vector<CanFrame> due;
        {
            std::lock_guard lock(busLock_);
            due = bus_.Advance(Now());
        }
        Emit(due);
        Clock::time_point now = Clock::now();
        WriteLink(now);

        pollfd fds[3] = {};
        nfds_t count = 0;
        fds[count++] = {wakeRead_, POLLIN, 0};
        const bool watchLink = linkOpen_ || now >= retryLinkAt_;
        const nfds_t linkIndex = count;
        if (watchLink) {
            const bool wantsToWrite = !outgoing_.empty() && outgoing_.front().at <= now;
            fds[count++] = {pty_.MasterFd(), static_cast<short>(POLLIN | (wantsToWrite ? POLLOUT : 0)), 0};
        }
        const nfds_t commandIndex = count;
        if (commandFd_ >= 0) fds[count++] = {commandFd_, POLLIN, 0};

        const timespec timeout = ToTimespec(PollTimeout(now));
        if (::ppoll(fds, count, &timeout, nullptr) < 0) continue;  // EINTR
        now = Clock::now();

        if (fds[0].revents & POLLIN) {
            char drain[64];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if (watchLink) {
            const short events = fds[linkIndex].revents;
            if (events & (POLLHUP | POLLERR)) {
                LinkClosed(now);
            } else {
                if (!linkOpen_) {
                    linkOpen_ = true;
                    link_->Reset();
                    if (options_.verbose) Print("link: the workbench opened the port\n");
                }
                if (events & POLLIN) ReadLink(now);
            }
        }
        if (commandFd_ >= 0 && (fds[commandIndex].revents & (POLLIN | POLLHUP | POLLERR))) ReadCommands();
    }
}

}  // namespace tessaline::bench
