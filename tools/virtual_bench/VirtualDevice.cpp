/*
 * Simulates one device on the bus from its description. Receive takes frames addressed to it: a
 * request flag leads to Request (reads, listening, block downloads, error reports), other frames
 * to DataFrame (writes, renaming, readdressing, data-file uploads). Advance, called with the
 * current time, sends late answers, scheduled error changes, error reports, listened values and
 * download chunks; NextDue gives the earliest time Advance has work. Fault flags from the
 * description change these paths, and PowerCycle brings back the starting state.
 */
#include "VirtualDevice.h"

#include <algorithm>

#include "app/buslink/BusFrame.h"
#include "app/menus/Rights.h"

namespace tessaline::bench {
namespace {

// Interval between repeated error reports to each listener when the errors do not change.
constexpr BenchTime kErrorReportPeriod{1000};

// True only when every bit asked for is set.
bool Has(std::uint8_t flags, std::uint8_t bits) { return (flags & bits) == bits; }

std::string NameFromBytes(const std::uint8_t* data, std::size_t count) {
    std::string name(reinterpret_cast<const char*>(data), count);
    // Trailing spaces and zero bytes are cut: "Pump\0\0\0" gives "Pump", and all spaces give an
    // empty name.
    const auto end = name.find_last_not_of(std::string(" \0", 2));
    name.erase(end == std::string::npos ? 0 : end + 1);
    return name;
}

}  // namespace

// The register numbers that have fixed meanings in Request and DataFrame.
bool IsReservedRegister(std::uint8_t number) {
    return number == reg::Name || number == reg::MenuList || number == reg::Errors || number == reg::ErrorList ||
           number == reg::NodeAddress || number == reg::DataFile;
}

VirtualDevice::VirtualDevice(DeviceDescription description, BenchTime now)
    : description_(std::move(description)),
      address_(description_.address),
      name_(description_.name),
      faults_(description_.faults),
      dataFile_(description_.dataFile) {
    for (const MenuEntry& entry : description_.menu) {
        // Registers point into description_.menu, which must not change afterwards; group headers
        // get no register, and a later entry with the same number replaces an earlier one.
        if (!entry.IsGroupHeader()) registers_[entry.reg].entry = &entry;
    }
    // The constructor ends in the same state as a power cycle.
    PowerCycle(now);
}

void VirtualDevice::ResetRegisters(BenchTime now) {
    for (auto& [number, r] : registers_) {
        const MenuEntry& entry = *r.entry;
        // A programmed value outlives a power cycle; otherwise the menu's start value comes back.
        r.value = r.programmed ? *r.programmed : Normalize(entry.type, entry.initial);
        r.listeners.clear();
        r.moving.reset();
        if (entry.generator && entry.generator->kind != Generator::Kind::Constant) {
            // Seed from address and register, e.g. address 3, register 10 gives 778, so each
            // register moves alike after every reset.
            const auto seed = static_cast<std::uint32_t>(description_.address) * 256u + number;
            r.moving.emplace(*entry.generator, AsNumber(r.value), seed, now);
        }
    }
}

void VirtualDevice::PowerCycle(BenchTime now) {
    ResetRegisters(now);
    errors_ = description_.initialErrors;
    // Errors present at power-up do not count as a change to report.
    reportedErrors_ = errors_;
    errorListeners_.clear();
    scheduleCycleStart_ = now;
    scheduleStep_ = 0;
    // A running download, a partial upload and pending late answers are all dropped.
    download_.Abort();
    upload_ = BlockUpload{};
    lateAnswers_.clear();
}

std::vector<std::uint8_t> VirtualDevice::MenuRegisters() const {
    std::vector<std::uint8_t> numbers;
    for (const auto& [number, r] : registers_) numbers.push_back(number);
    return numbers;
}

const MenuEntry* VirtualDevice::Entry(std::uint8_t number) const {
    auto it = registers_.find(number);
    return it == registers_.end() ? nullptr : it->second.entry;
}

std::optional<RegisterValue> VirtualDevice::Value(std::uint8_t number, BenchTime now) {
    auto it = registers_.find(number);
    if (it == registers_.end()) return std::nullopt;
    Register& r = it->second;
    // A moving register takes its generator value for now, held within its limits.
    if (r.moving) r.value = Clamp(r.entry->type, FromNumber(r.entry->type, r.moving->At(now)), r.entry->min, r.entry->max);
    return r.value;
}

bool VirtualDevice::SetValue(std::uint8_t number, const RegisterValue& value) {
    auto it = registers_.find(number);
    if (it == registers_.end()) return false;
    // A value set from outside stops the generator and is only normalized, not held within limits.
    it->second.moving.reset();
    it->second.value = Normalize(it->second.entry->type, value);
    return true;
}

std::vector<std::uint8_t> VirtualDevice::Listeners(std::uint8_t number) const {
    std::vector<std::uint8_t> askers;
    auto it = registers_.find(number);
    if (it != registers_.end()) {
        for (const auto& [asker, next] : it->second.listeners) askers.push_back(asker);
    }
    return askers;
}

std::vector<std::uint8_t> VirtualDevice::ErrorReportListeners() const {
    std::vector<std::uint8_t> askers;
    for (const auto& [asker, next] : errorListeners_) askers.push_back(asker);
    return askers;
}

void VirtualDevice::Receive(const CanFrame& frame, BenchTime now, std::vector<CanFrame>& out) {
    // A silent device ignores everything, as do standard frames and frames for other addresses.
    if (faults_.silent || !FrameIsExtended(frame) || FrameDest(frame) != address_) return;
    const std::uint8_t flags = FrameFlags(frame);
    const std::uint8_t asker = FrameSource(frame);
    if (flags & fl::Rtr) {
        Request(FrameReg(frame), flags, asker, now, out);
    } else {
        DataFrame(frame, asker, now, out);
    }
}

void VirtualDevice::Request(std::uint8_t number, std::uint8_t flags, std::uint8_t asker, BenchTime now,
                            std::vector<CanFrame>& out) {
    // The R flag starts listening or a download; without it a request is a single read or an
    // acknowledgement.
    const bool start = (flags & fl::R) != 0;
    switch (number) {
    case reg::Name:
        out.push_back(BusFrame(asker, address_, reg::Name, 0, reinterpret_cast<const std::uint8_t*>(name_.data()),
                               name_.size()));
        return;
    case reg::MenuList:
    case reg::ErrorList:
    case reg::DataFile:
        if (start) {
            StartDownload(number, asker, now);
        } else {
            download_.Acknowledge(number, asker, now);
        }
        // Both starting and acknowledging give the download a chance to send its next chunk.
        download_.Advance(address_, now, out);  // without a chunk interval the chunk goes at once
        return;
    case reg::Errors:
        if (start) {
            // The time marks the next report as due, so Advance sends it at its next call.
            errorListeners_[asker] = now;  // the first report goes out at once
        } else {
            errorListeners_.erase(asker);
        }
        return;
    default:
        break;
    }
    auto it = registers_.find(number);
    // Unknown registers and the noValues fault give no answer.
    if (it == registers_.end() || faults_.noValues) return;
    Register& r = it->second;
    if (start) {
        SendValue(r, number, asker, now, out);
        // Listening begins with one value now and the next a listen period later.
        r.listeners[asker] = now + description_.listenPeriod;
    } else {
        AnswerRead(r, number, asker, now, out);
        r.listeners.erase(asker);  // a single read also ends listening
    }
}

void VirtualDevice::AnswerRead(Register& r, std::uint8_t number, std::uint8_t asker, BenchTime now,
                               std::vector<CanFrame>& out) {
    // reads_ counts every read, so the 1st, 3rd, 5th and so on go unanswered.
    if (faults_.everyOtherRead && ++reads_ % 2 == 1) return;
    std::vector<CanFrame> answers;
    SendValue(r, number, asker, now, answers);
    // The same frame goes out a second time.
    if (faults_.answerTwice) answers.push_back(answers.front());
    if (faults_.answerDelay.count() == 0) {
        out.insert(out.end(), answers.begin(), answers.end());
        return;
    }
    // The value as it is now, sent late; answers fall due in the order asked.
    for (const CanFrame& frame : answers) lateAnswers_.push_back({now + faults_.answerDelay, frame});
}

void VirtualDevice::StartDownload(std::uint8_t number, std::uint8_t asker, BenchTime now) {
    Block block;
    if (number == reg::MenuList) {
        // With no menu list, nothing starts and the request gets no answer.
        if (faults_.noMenuList) return;
        block = description_.menuBlock.empty() ? BuildMenuBlock(description_.menu) : description_.menuBlock;
        // Flips the block's first byte, the low byte of its check word.
        if (faults_.badMenuCrc && !block.empty()) block[0] = static_cast<std::uint8_t>(block[0] ^ 0xFF);
    } else if (number == reg::ErrorList) {
        if (faults_.noErrorList) return;
        block = description_.errorBlock.empty() ? BuildErrorBlock(description_.errors) : description_.errorBlock;
    } else {
        // The data file as last uploaded, or as described.
        block = dataFile_;
    }
    download_.Start(number, asker, std::move(block), now, faults_.chunkInterval);
}

void VirtualDevice::DataFrame(const CanFrame& frame, std::uint8_t asker, BenchTime now, std::vector<CanFrame>& out) {
    const std::uint8_t flags = FrameFlags(frame);
    // Frames without W are others' values or acknowledgements and are not for this device to act
    // on.
    if (!(flags & fl::W)) return;  // values and acknowledgements of others
    const std::uint8_t number = FrameReg(frame);
    const std::size_t count = std::min<std::size_t>(frame.Dlc, 8);
    // N without Q carries device-wide commands: renaming, readdressing and data-file upload.
    if (Has(flags, fl::N) && !(flags & fl::Q)) {
        if (number == reg::Name && count > 0) {
            std::string name = NameFromBytes(frame.Data, count);
            if (!name.empty()) name_ = std::move(name);
        } else if (number == reg::NodeAddress && count > 0 && frame.Data[0] <= kMaxDeviceAddress) {
            address_ = frame.Data[0];
        } else if (number == reg::DataFile) {
            const auto outcome = upload_.Take(flags, frame.Data, count, faults_.refuseUpload);
            if (outcome == BlockUpload::Outcome::Accepted) dataFile_ = upload_.Accepted();
            // Each upload frame is acknowledged, with R when the upload was refused.
            const std::uint8_t ackFlags = outcome == BlockUpload::Outcome::Refused ? fl::R : 0;
            out.push_back(BusFrame(asker, address_, reg::DataFile, ackFlags));
        }
        return;
    }
    // A register write needs Q; N with Q also programs.
    if (!(flags & fl::Q)) return;
    auto it = registers_.find(number);
    if (it == registers_.end() || faults_.noValues) return;
    // With ignoreWrites the old value is still sent back as if written.
    if (!faults_.ignoreWrites) Write(it->second, frame, (flags & fl::N) != 0);
    SendValue(it->second, number, asker, now, out);
}

void VirtualDevice::Write(Register& r, const CanFrame& frame, bool program) {
    const MenuEntry& entry = *r.entry;
    // Registers without write rights keep their value, but the asker still gets it back.
    if (!(entry.rights & rights::AnyWrite)) return;
    const RegisterValue written = DecodeValue(entry.type, frame.Data, std::min<std::size_t>(frame.Dlc, 8));
    r.moving.reset();
    r.value = Clamp(entry.type, written, entry.min, entry.max);
    // Only a programming write to a nonvolatile register survives power cycles.
    if (program && (entry.rights & rights::Nonvolatile)) r.programmed = r.value;
}

void VirtualDevice::SendValue(Register& r, std::uint8_t number, std::uint8_t asker, BenchTime now,
                              std::vector<CanFrame>& out) {
    // Same recompute as Value, so the sent value follows the generator.
    if (r.moving) r.value = Clamp(r.entry->type, FromNumber(r.entry->type, r.moving->At(now)), r.entry->min, r.entry->max);
    std::uint8_t bytes[8];
    const std::size_t size = EncodeValue(r.entry->type, r.value, bytes);
    out.push_back(BusFrame(asker, address_, number, 0, bytes, size));
}

void VirtualDevice::RunErrorSchedule(BenchTime now) {
    const ErrorSchedule& schedule = description_.errorSchedule;
    // Every step already due is run in one call, in order.
    while (scheduleStep_ < schedule.steps.size()) {
        const ErrorStep& step = schedule.steps[scheduleStep_];
        if (scheduleCycleStart_ + step.at > now) return;
        RaiseErrors(step.raise);
        ClearErrors(step.clear);
        // With a period the schedule restarts one period after its last start; without one it
        // stops at its end.
        if (++scheduleStep_ == schedule.steps.size() && schedule.period.count() > 0) {
            scheduleStep_ = 0;
            scheduleCycleStart_ += schedule.period;
        }
    }
}

void VirtualDevice::SendErrorReports(BenchTime now, std::vector<CanFrame>& out) {
    // A change goes to every listener at once, whatever their next time.
    const bool changed = errors_ != reportedErrors_;
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(errors_ & 0xFF), static_cast<std::uint8_t>(errors_ >> 8)};
    for (auto& [asker, next] : errorListeners_) {
        if (!changed && next > now) continue;
        out.push_back(BusFrame(asker, address_, reg::Errors, 0, bytes, sizeof bytes));
        next = now + kErrorReportPeriod;
    }
    // What was just sent becomes the base for the next change test.
    reportedErrors_ = errors_;
}

void VirtualDevice::Advance(BenchTime now, std::vector<CanFrame>& out) {
    // A silent device still runs its time-driven state, but its frames go nowhere.
    if (faults_.silent) {
        std::vector<CanFrame> unheard;
        Emit(now, unheard);
    } else {
        Emit(now, out);
    }
}

void VirtualDevice::Emit(BenchTime now, std::vector<CanFrame>& out) {
    auto due = lateAnswers_.begin();
    // Answers are queued in the order asked, each with the same delay, so the first not yet due
    // ends the run.
    for (; due != lateAnswers_.end() && due->due <= now; ++due) out.push_back(due->frame);
    lateAnswers_.erase(lateAnswers_.begin(), due);
    RunErrorSchedule(now);
    SendErrorReports(now, out);
    for (auto& [number, r] : registers_) {
        for (auto& [asker, next] : r.listeners) {
            if (next > now) continue;
            SendValue(r, number, asker, now, out);
            next += description_.listenPeriod;
            if (next <= now) next = now + description_.listenPeriod;  // late: no burst of stale values
        }
    }
    // Download chunks go last, after values and reports.
    download_.Advance(address_, now, out);
}

std::optional<BenchTime> VirtualDevice::NextDue() const {
    std::optional<BenchTime> due = download_.NextDue();
    auto consider = [&due](BenchTime t) {
        if (!due || t < *due) due = t;
    };
    if (!lateAnswers_.empty()) consider(lateAnswers_.front().due);
    const ErrorSchedule& schedule = description_.errorSchedule;
    if (scheduleStep_ < schedule.steps.size()) consider(scheduleCycleStart_ + schedule.steps[scheduleStep_].at);
    // A pending change makes every error listener due at once, shown as time 0.
    for (const auto& [asker, next] : errorListeners_) consider(errors_ != reportedErrors_ ? BenchTime{0} : next);
    for (const auto& [number, r] : registers_) {
        for (const auto& [asker, next] : r.listeners) consider(next);
    }
    return due;
}

}  // namespace tessaline::bench
