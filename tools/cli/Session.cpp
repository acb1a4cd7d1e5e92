/*
 * Drives one workbench run for a command. A Session owns the user port and the Workbench, and
 * commands call Connect or ConnectTo, then Load, then Read or ReadAll. Each long procedure is
 * started on the workbench and then pumped by RunUntilRest, which ticks until the workbench is at
 * rest or a stop signal arrives, drawing progress as it goes. Failures are printed here and turned
 * into exit statuses. loaded_ remembers the device set last loaded, so a repeated Load only
 * reports.
 */
#include "Session.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ExitStatus.h"
#include "Found.h"
#include "Report.h"
#include "StopSignal.h"
#include "Targets.h"
#include "app/adapters/OpenFailureExplainer.h"
#include "app/buslink/DriverLibrary.h"
#include "app/menus/MenuParser.h"
#include "app/settings/Settings.h"

namespace tessaline::cli {

namespace {

namespace fs = std::filesystem;

// Each tick waits at most this long, so RunUntilRest checks for a stop signal at least every tenth
// of a second.
constexpr auto kTimerPeriod = std::chrono::milliseconds(100);

// The serial, slcan and SocketCAN drivers read their settings file (CORVANE.INI,
// SLCAN.INI, SOCKCAN.INI) in the current folder when they open their device. The
// device of a run goes into a copy of the stored file in a private folder, which
// is the current folder only while the device opens, so the stored settings stay
// as they were. Paths of the command line were made absolute before.
class PortFolder {
public:
    PortFolder(const fs::path& settingsFolder, int connectionType, const std::string& port) {
        // mkdtemp replaces the X's and creates the folder. If it fails, the constructor returns
        // early and the driver sees the unchanged current folder.
        char name[] = "/tmp/tessaline-cli-XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        folder_ = name;
        std::error_code error;
        if (const auto file = AdapterDeviceFileOf(connectionType)) {
            // Copy errors are swallowed through error, and the change of folder below still
            // happens.
            fs::copy_file(settingsFolder / file->fileName, folder_ / file->fileName, error);
            // Only a port given for this run is written into the copy; an empty port leaves the
            // stored device.
            if (!port.empty()) WriteAdapterDevice(folder_, connectionType, port);
        }
        // previous_ stays empty when the current folder cannot be read, and then the destructor
        // does not change back.
        previous_ = fs::current_path(error);
        fs::current_path(folder_, error);
    }
    ~PortFolder() {
        std::error_code error;
        // The old folder is restored before the private one is removed, so the process is never
        // left inside a removed folder.
        if (!previous_.empty()) fs::current_path(previous_, error);
        if (!folder_.empty()) fs::remove_all(folder_, error);
    }
    PortFolder(const PortFolder&) = delete;
    PortFolder& operator=(const PortFolder&) = delete;

private:
    fs::path folder_;
    fs::path previous_;
};

// What the driver's texts are about: the port or interface, else the library.
std::string AdapterName(const CommonOptions& options) {
    // Only connection types that have a device file take a port. For other types, or when no port
    // is given, texts name the driver library.
    if (AdapterDeviceFileOf(options.connection) && !options.port.empty()) return options.port;
    return DriverFileName(options.connection);
}

std::string LoadFailureText(int connectionType) {
    const std::string file = DriverFileName(connectionType);
    const fs::path path = fs::path(ProgramDirectory()) / file;
    std::error_code error;
    // An existing file that fails must be unloadable or lack an entry point; a missing file is
    // named by its full path.
    const std::string why = fs::exists(path, error) ? "it does not load or lacks an entry point"
                                                    : "there is no " + path.string();
    return "connection type " + std::to_string(connectionType) + " needs the driver " + file +
           ", which cannot be loaded: " + why +
           "; choose the adapter with --connection (1 direct USB, 2 serial, 3 slcan, 4 SocketCAN)";
}

std::string DeviceText(const DeviceTable& devices, std::uint8_t id) {
    const std::string name = TrimmedName(DeviceName(devices, id));
    // Example: id 5 with name "PUMP  " gives "device 5 PUMP"; an empty name gives "device 5".
    return "device " + std::to_string(id) + (name.empty() ? "" : " " + name);
}

}  // namespace

Session::Session(const CommonOptions& options) : options_(options), bench_(user_, ProgramDirectory()) {
    // bench_ is declared after user_ and is built with it, and the user port then needs the
    // workbench's device and error tables to word its texts.
    user_.SetTables(&bench_.Devices(), &bench_.Errors());
    user_.SetAdapter(AdapterName(options), LoadFailureText(options.connection));
    bench_.SetConnectionType(options.connection);
    bench_.SetOpenFailureExplainer(ExplainOpenFailure);
    bench_.SetMaxLogRate(options.maxLogRate);
}

Session::~Session() {
    user_.ClearProgress();
    bench_.Disconnect();
    // The watch worker stops with the workbench; no GUI call may keep it waiting.
    user_.BeginShutdown();
}

void Session::Tick(std::chrono::milliseconds timeout) {
    // At rest only the watch worker brings news, through its GUI calls.
    if (Resting()) user_.WaitForGuiCall(timeout);
    else bench_.WaitForWork(timeout);
    // The GUI calls queued by the watch worker run here on the caller's thread, before the
    // workbench's own tick.
    user_.RunGuiCalls();
    bench_.Tick();
}

bool Session::Resting() const {
    const Workbench::Phase phase = bench_.CurrentPhase();
    // Hidden and Choosing are the phases in which the window runs no procedure. A running data
    // file or answer-driven procedure keeps the session busy in any phase.
    return (phase == Workbench::Phase::Hidden || phase == Workbench::Phase::Choosing) &&
           !bench_.DataFile().Running() && !bench_.AnswerDrivenRunning();
}

int Session::Connect(bool scan) {
    bool connected = false;
    {
        PortFolder folder(options_.settingsFolder, options_.connection, options_.port);
        // The PortFolder scope ends right after opening, so the working folder is back and the
        // temporary files are gone before the scan.
        connected = bench_.Connect(false);
    }
    if (!connected) return kNoConnection;
    if (!scan) return kSuccess;
    // A probe that cannot be sent has shown its reason, and no device is known.
    if (bench_.ScanByAnswers() && !RunUntilRest()) return InterruptedStatus();
    // An empty device table after the scan means no device answered.
    return bench_.Devices().empty() ? kNoDevice : kSuccess;
}

int Session::ConnectTo(const std::vector<std::string>& devices, std::vector<std::uint8_t>& ids) {
    std::vector<DeviceArg> wanted;
    for (const std::string& text : devices) {
        const auto arg = ParseDeviceArg(text);
        // All arguments are parsed before connecting, so a malformed one fails with nothing sent.
        if (!arg) return Fail(kBadArgument, "no such device: " + text);
        wanted.push_back(*arg);
    }
    if (const int status = Connect(); status != kSuccess) return status;
    ids.clear();
    // With no list, the id of every scanned device is returned.
    for (const DeviceEntry& device : bench_.Devices()) ids.push_back(device.id);
    if (wanted.empty()) return kSuccess;
    ids.clear();
    // devices and wanted share indices, so devices[i] names wanted[i] in messages. The first
    // device not found ends the loop with its status.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        int status = kSuccess;
        const DeviceEntry* device = ScannedDevice(*this, wanted[i], devices[i], status);
        if (device == nullptr) return status;
        ids.push_back(device->id);
    }
    std::sort(ids.begin(), ids.end());
    // Two texts naming the same device, such as its id and its name, leave a single id.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return kSuccess;
}

int Session::Load(const std::vector<std::uint8_t>& ids, bool errorListsNeeded) {
    // The whole vectors are compared, so the same ids in another order are loaded again.
    if (ids != loaded_) {
        bench_.Load(ids);
        if (!RunUntilRest()) return InterruptedStatus();
        // loaded_ is set only after the load finished, so an interrupted load is run again by the
        // next call.
        loaded_ = ids;
    }
    return ReportLoad(errorListsNeeded);
}

int Session::ReportLoad(bool errorListsNeeded) {
    int status = kSuccess;
    // Every failure is printed, but only the first one sets the returned status.
    const auto fail = [&](int failure, const std::string& message) {
        Fail(failure, message);
        if (status == kSuccess) status = failure;
    };
    for (const DeviceLoadOutcome& outcome : bench_.Capture().LoadOutcomes()) {
        const std::string device = DeviceText(bench_.Devices(), outcome.id);
        switch (outcome.menu) {
            case BlockOutcome::Loaded:
                break;
            case BlockOutcome::TimedOut:
                fail(kTimeout, device + ": " + kNoMenuListText + " (it did not arrive)");
                break;
            case BlockOutcome::CheckFailed:
                fail(kCheckWordError, device + ": the menu list failed its check word");
                break;
            case BlockOutcome::InvalidStructure:
                fail(kCheckWordError, device + ": the menu list is damaged (" +
                                          ParseResultText(MenuParseResult::InvalidStructure) +
                                          "); the registers before the damage are loaded");
                break;
        }
        // Only TimedOut and CheckFailed count as a missing error list; any other outcome needs no
        // message.
        const char* missing = outcome.errors == BlockOutcome::TimedOut      ? "it did not arrive"
                              : outcome.errors == BlockOutcome::CheckFailed ? "it failed its check word"
                                                                            : nullptr;
        if (missing == nullptr) continue;
        const std::string text = device + ": " + kNoErrorListText + " (" + missing + ")";
        const int failure = outcome.errors == BlockOutcome::TimedOut ? kTimeout : kCheckWordError;
        // Commands that do not need error names only get a note, and the status stays unchanged.
        if (errorListsNeeded) fail(failure, text);
        else Note(text + "; its errors cannot be named");
    }
    return status;
}

int Session::ReadAll() { return Read(ItemsToReadOnce(bench_.Items())); }

int Session::Read(const std::vector<MenuItemType*>& items) {
    // When ReadByAnswers returns false, there is nothing to wait for, but timeouts are still
    // checked.
    if (bench_.ReadByAnswers(items) && !RunUntilRest()) return InterruptedStatus();
    // Any timed-out register makes the whole read kTimeout.
    return bench_.AnswerRead().TimedOut().empty() ? kSuccess : kTimeout;
}

bool Session::RunUntilRest() {
    while (!Resting() && !StopRequested()) {
        Tick(kTimerPeriod);
        ShowProgress();
    }
    user_.ClearProgress();
    // This returns Resting rather than the stop flag, so a signal that arrives just as the work
    // ends still counts as finished.
    return Resting();
}

void Session::ShowProgress() {
    const AnswerDrivenRead& reading = bench_.AnswerRead();
    const auto phase = bench_.CurrentPhase();
    // When several procedures run, the first branch wins: register reading, then scan, then data
    // file. Otherwise the capture's status is shown, without a bar.
    if (reading.Running()) {
        user_.ShowProgress("Reading registers", reading.Answered(), reading.Count());
    } else if (bench_.AnswerScan().Running()) {
        user_.ShowProgress("Scanning", 0, 0);
    } else if (bench_.DataFile().Running()) {
        user_.ShowProgress("Data file", bench_.DataFile().BytesMoved(), bench_.DataFile().BytesToMove());
    } else if (phase != Workbench::Phase::Hidden && phase != Workbench::Phase::Choosing) {
        user_.ShowProgress(bench_.Capture().Status(), 0, 0);
    }
}

}  // namespace tessaline::cli
