#include "Session.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "ExitStatus.h"
#include "Report.h"
#include "Targets.h"
#include "app/buslink/DriverLibrary.h"
#include "app/AtomicFile.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsLocation.h"

namespace tessaline::cli {

namespace {

namespace fs = std::filesystem;

constexpr auto kTimerPeriod = std::chrono::milliseconds(100);

// The serial, slcan and SocketCAN drivers read their settings file (CORVANE.INI,
// SLCAN.INI, SOCKCAN.INI) in the current folder when they open their device. The
// device of a run goes into a copy of the stored file in a private folder, which
// is the current folder only while the device opens, so the stored settings stay
// as they were and relative paths on the command line keep their meaning.
class PortFolder {
public:
    PortFolder(int connectionType, const std::string& port) {
        char name[] = "/tmp/tessaline-cli-XXXXXX";
        if (mkdtemp(name) == nullptr) return;
        folder_ = name;
        std::error_code error;
        if (const auto file = AdapterDeviceFileOf(connectionType)) {
            fs::copy_file(LocateSettingsFolder() / file->fileName, folder_ / file->fileName, error);
            if (!port.empty()) WriteAdapterDevice(folder_, connectionType, port);
        }
    previous_ = fs::current_path(error);
        fs::current_path(folder_, error);
    }
    ~PortFolder() {
        std::error_code error;
        if (!previous_.empty()) fs::current_path(previous_, error);
        if (!folder_.empty()) fs::remove_all(folder_, error);
    }
    PortFolder(const PortFolder&) = delete;
    PortFolder& operator=(const PortFolder&) = delete;

private:
    fs::path folder_;
    fs::path previous_;
};

}  // namespace

Session::Session(const CommonOptions& options) : options_(options), bench_(user_, ProgramDirectory()) {
    user_.SetDevices(&bench_.Devices());
    bench_.SetConnectionType(options.connection);
}

Session::~Session() {
    progress_.Clear();
    bench_.Disconnect();
    // The watch worker stops with the workbench; no GUI call may keep it waiting.
    user_.BeginShutdown();
}

void Session::Tick(std::chrono::milliseconds timeout) {
    bench_.WaitForWork(timeout);
    user_.RunGuiCalls();
    bench_.Tick();
}

int Session::Connect(bool scan) {
    bool connected = false;
    {
        PortFolder folder(options_.connection, options_.port);
        connected = bench_.Connect(false);
    }
    if (!connected) return kNoConnection;
    if (!scan) return kSuccess;
    // A probe that cannot be sent has shown its reason, and no device is known.
    if (bench_.ScanByAnswers()) RunUntilRest();
    return bench_.Devices().empty() ? kNoDevice : kSuccess;
}

int Session::ConnectTo(const std::vector<std::string>& devices, std::vector<std::uint8_t>& ids) {
    std::vector<DeviceArg> wanted;
    for (const std::string& text : devices) {
        const auto arg = ParseDeviceArg(text);
        if (!arg) return Fail(kBadArgument, "no such device: " + text);
        wanted.push_back(*arg);
    }
    if (const int status = Connect(); status != kSuccess) return status;
    std::size_t missing = 0;
    const auto chosen = ChosenDevices(bench_.Devices(), wanted, missing);
    if (!chosen) return Fail(kNoDevice, "device " + devices[missing] + " did not answer the scan");
    ids = *chosen;
    return kSuccess;
}

int Session::Load(const std::vector<std::uint8_t>& ids) {
    if (ids != loaded_) {
        bench_.Load(ids);
        RunUntilRest();
        loaded_ = ids;
    }
    return bench_.Capture().LoadFailures() > 0 ? kTimeout : kSuccess;
}

int Session::ReadAll() { return Read(ItemsToReadOnce(bench_.Items())); }

int Session::Read(const std::vector<MenuItemType*>& items) {
    if (bench_.ReadByAnswers(items)) RunUntilRest();
    return bench_.AnswerRead().TimedOut().empty() ? kSuccess : kTimeout;
}

void Session::RunUntilRest() {
    const auto resting = [&] {
        const auto phase = bench_.CurrentPhase();
        return (phase == Workbench::Phase::Hidden || phase == Workbench::Phase::Choosing) &&
               !bench_.DataFile().Running() && !bench_.AnswerDrivenRunning();
    };
    while (!resting()) {
        Tick(kTimerPeriod);
        ShowProgress();
    }
    progress_.Clear();
}

void Session::ShowProgress() {
    const AnswerDrivenRead& reading = bench_.AnswerRead();
    const auto phase = bench_.CurrentPhase();
    if (reading.Running()) {
        progress_.Show("Reading registers", reading.Answered(), reading.Count());
    } else if (bench_.AnswerScan().Running()) {
        progress_.Show("Scanning", 0, 0);
    } else if (bench_.DataFile().Running()) {
        progress_.Show("Data file", bench_.DataFile().BytesMoved(), bench_.DataFile().BytesToMove());
    } else if (phase != Workbench::Phase::Hidden && phase != Workbench::Phase::Choosing) {
        progress_.Show(bench_.Capture().Status(), 0, 0);
    }
}

}  // namespace tessaline::cli
