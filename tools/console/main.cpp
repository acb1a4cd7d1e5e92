// tessaline-console: the workbench core on a terminal. Connects through the driver
// of the chosen connection type, scans the bus, loads every device's menu and error
// list, reads every register once and prints it, then disconnects.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "ConsoleUserPort.h"
#include "app/Workbench.h"
#include "app/buslink/DriverLibrary.h"
#include "app/menus/ValueText.h"

namespace {

using namespace tessaline;

constexpr auto kTimerPeriod = std::chrono::milliseconds(100);

struct Options {
    int connectionType = 2;
    bool scanOnly = false;
};

void Usage() {
    std::cout << "usage: tessaline-console [--type 0|1|2] [--scan-only]\n"
                 "  Runs in the current folder, where CORVANE.INI names the serial port.\n";
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--type" && i + 1 < argc) {
            options.connectionType = std::atoi(argv[++i]);
        } else if (arg == "--scan-only") {
            options.scanOnly = true;
        } else {
            Usage();
            return false;
        }
    }
    return true;
}

// Drives the workbench's timer while a procedure runs: a tick at least every
// period, and at once when frames or a finished download wait for it.
void RunTimer(Workbench& bench) {
    while (bench.CurrentPhase() != Workbench::Phase::Hidden && bench.CurrentPhase() != Workbench::Phase::Choosing) {
        bench.WaitForWork(kTimerPeriod);
        bench.Tick();
    }
}

// A value that never arrived is unknown, not the zero the record starts with.
std::string ShownValue(const MenuItemType& item) {
    if (!item.ValueKnown()) return "?";
    std::string text = ValueText(item, item.Value());
    if (!item.unit.empty()) text += ' ' + item.unit;
    return text;
}

void PrintRegisters(const ItemList& items) {
    for (const auto& item : items) {
        if (item->IsGroupHeader()) {
            std::cout << std::setw(3) << int(item->deviceId) << "       [" << item->name << "]\n";
            continue;
        }
        std::cout << std::setw(3) << int(item->deviceId) << "  " << std::setw(3) << int(item->regId) << "  "
                  << std::left << std::setw(28) << item->name << std::right << "  " << ShownValue(*item) << '\n';
    }
}

void PrintErrorCatalogue(const ErrorItemList& errors, const DeviceTable& devices) {
    for (const auto& e : errors) {
        std::ostringstream mask;
        mask << std::uppercase << std::hex << e.errorMask;
        std::cout << DeviceName(devices, e.deviceId) << ": " << e.errorName << ';' << mask.str() << "H;"
                  << e.errorText << '\n';
    }
}

// Exit status: 0 when every list arrived and every register answered.
int Run(const Options& options) {
    ConsoleUserPort user;
    Workbench bench(user, ProgramDirectory());
    user.SetDevices(&bench.Devices());
    bench.SetConnectionType(options.connectionType);
    if (!bench.Connect()) return 1;
    RunTimer(bench);
    if (bench.Devices().empty()) {
        bench.Disconnect();
        return 1;
    }
    std::cout << "Devices:\n";
    for (const std::string& line : bench.Capture().DeviceLines()) std::cout << "  " << line << '\n';
    int status = 0;
    if (!options.scanOnly) {
        // A lone device has been loaded by the scan already.
        if (bench.CurrentPhase() == Workbench::Phase::Choosing) {
            std::vector<std::uint8_t> ids;
            for (const DeviceEntry& device : bench.Devices()) ids.push_back(device.id);
            bench.Load(ids);
            RunTimer(bench);
        }
        if (bench.ReadAllRegisters()) RunTimer(bench);
        if (bench.Capture().LoadFailures() > 0 || bench.Capture().ReadAllTimedOut()) status = 1;
        std::cout << "\nRegisters (device, register, name, value, unit):\n";
        PrintRegisters(bench.Items());
        std::cout << "\nError catalogue:\n";
        PrintErrorCatalogue(bench.Errors(), bench.Devices());
    }
    bench.Disconnect();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::cerr << "tessaline-console: " << e.what() << '\n';
        return 1;
    }
}
