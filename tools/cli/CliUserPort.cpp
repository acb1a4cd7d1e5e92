#include "CliUserPort.h"

#include <algorithm>
#include <cctype>
#include <iostream>

#include "TerminalText.h"
#include "Targets.h"
#include "app/buslink/DriverErrorText.h"
#include "app/buslink/FrameId.h"
#include "app/menus/MenuCapture.h"
#include "app/menus/MenuParser.h"
#include "app/monitor/DeviceErrors.h"
#include "ucan.h"

namespace tessaline::cli {

namespace {

// The texts a load gives for a device; the command names the device itself.
bool IsLoadText(const std::string& text) {
    return text == kNoMenuListText || text == kNoErrorListText || text == ParseResultText(MenuParseResult::CrcError) ||
           text == ParseResultText(MenuParseResult::NoData) ||
           text == ParseResultText(MenuParseResult::InvalidStructure);
}

std::optional<std::uint8_t> DriverCodeOf(const std::string& text) {
    for (unsigned code = 1; code <= 255; ++code) {
        if (DriverErrorText(static_cast<std::uint8_t>(code)) == text) return static_cast<std::uint8_t>(code);
    }
    return std::nullopt;
}

// The driver's text without its padding; a sentence's capital goes after the name
// put before it ("No connection" becomes "no connection"), an abbreviation's stays.
std::string Unpadded(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    std::string trimmed = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (trimmed.size() > 1 && std::isupper(static_cast<unsigned char>(trimmed[0])) &&
        std::islower(static_cast<unsigned char>(trimmed[1]))) {
        trimmed[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(trimmed[0])));
    }
    return trimmed;
}

}  // namespace

void CliUserPort::SetAdapter(std::string name, std::string loadFailure) {
    std::lock_guard lock(lock_);
    adapterName_ = std::move(name);
    loadFailure_ = std::move(loadFailure);
}

void CliUserPort::AddEvent(std::uint8_t status, std::uint8_t source, const std::string& text) {
    if (status != kEventError || IsLoadText(text)) return;
    if (IsErrorReport(source, text)) {
        // A device reports one of its errors: news, not a failure of the command.
        if (showDeviceErrors_) Print("note: " + SourceName(source) + ": " + text);
        return;
    }
    // The workbench's own rows need no source: it is this program.
    Print(source == kSourceUser ? text : SourceName(source) + ": " + text);
}

void CliUserPort::ShowError(const std::string& text) {
    if (IsLoadText(text)) return;
    std::string line = text;
    if (const auto code = DriverCodeOf(text)) {
        std::lock_guard lock(lock_);
        if (*code == UCAN_ERR_LOAD_LIBRARY && !loadFailure_.empty()) line = loadFailure_;
        else if (!adapterName_.empty()) line = adapterName_ + ": " + Unpadded(text);
        else line = Unpadded(text);
    }
    Print(line);
}

void CliUserPort::ShowProgress(const std::string& label, std::size_t done, std::size_t total) {
    std::lock_guard lock(lock_);
    progress_.Show(label, done, total);
}

void CliUserPort::ClearProgress() {
    std::lock_guard lock(lock_);
    progress_.Clear();
}

bool CliUserPort::Shown(const std::string& text) const {
    std::lock_guard lock(lock_);
    return std::any_of(shown_.begin(), shown_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void CliUserPort::Print(const std::string& line) {
    std::lock_guard lock(lock_);
    shown_.insert(line);
    progress_.Clear();
    std::cerr << "tessaline-cli: " << EscapedForTerminal(line) << std::endl;
}

// Device error reports reach the event list as the reporting device's record lines,
// on the thread that owns the tables.
bool CliUserPort::IsErrorReport(std::uint8_t source, const std::string& text) const {
    if (errors_ == nullptr || source > kMaxNode) return false;
    return std::any_of(errors_->begin(), errors_->end(), [&](const ErrItemType& record) {
        return record.deviceId == source && ErrorReportLine(record) == text;
    });
}

std::string CliUserPort::SourceName(std::uint8_t source) const {
    if (source == kSourceAdapter) return "USBCAN";
    const std::string name = devices_ ? TrimmedName(DeviceName(*devices_, source)) : std::string{};
    return name.empty() ? "ID " + std::to_string(source) : name;
}

}  // namespace tessaline::cli
