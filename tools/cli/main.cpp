// tessaline-cli: the workbench's service tasks from a shell, for scripts, test
// stations and other CAN tools. Every command connects, does its work and
// disconnects; its exit status tells what failed (ExitStatus.h).
#include <CLI/CLI.hpp>

#include <clocale>
#include <exception>
#include <iostream>

#include "Commands.h"
#include "ExitStatus.h"
#include "app/settings/SettingsLocation.h"

namespace {

using namespace tessaline;
using namespace tessaline::cli;

constexpr const char* kDescription =
    "Tessaline on the command line: scan the bus, dump, read and write registers,\n"
    "move data files, list device errors, capture frames, program IDs and names.\n"
    "Devices are given by decimal ID or by name, registers by number or by name.";

constexpr const char* kSettingsHelp =
    "Defaults of --connection, --port, --level and the password come from tessaline.ini\n"
    "and the adapter's CORVANE.INI, SLCAN.INI or SOCKCAN.INI in the settings folder\n"
    "(beside the program when it is writable and not installed, otherwise\n"
    "$XDG_CONFIG_HOME/tessaline); the command line never changes them.\n\n";

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_TIME, "");
    const StoredDefaults stored = ReadStoredDefaults(LocateSettingsFolder());

    CLI::App app{kDescription, "tessaline-cli"};
    app.footer(std::string(kSettingsHelp) + kExitStatusHelp);
    app.require_subcommand(1);
    app.fallthrough();

    CommonOptions common;
    common.connection = stored.connection;
    common.port = stored.port;
    app.add_option("--connection", common.connection,
                   "driver: 0 USB-CAN module, 1 direct USB (libhalvend.so), 2 serial (libcorvane.so),\n"
                   "3 slcan adapter (libslcan.so), 4 SocketCAN (libsockcan.so)")
        ->check(CLI::Range(0, 4))
        ->capture_default_str();
    CLI::Option* port =
        app.add_option("--port", common.port,
                       "serial port of the adapter, e.g. /dev/ttyUSB0, or the CAN interface for 4, e.g. can0 "
                       "(default: the one its settings file names)")
            ->capture_default_str();
    app.add_option("--level", common.level, "access level: 0 User, 1 Service, 2 Advanced (needs its --password)")
        ->check(CLI::Range(0, 2));
    app.add_option("--password", common.password, "access password for this run (default: the stored one)");
    app.add_flag("--json", common.json, "print records as JSON objects, one per line");

    CLI::App* scan = app.add_subcommand("scan", "devices on the bus, one per line: ID and name");

    std::vector<std::string> dumpDevices;
    std::string dumpOut;
    CLI::App* dump = app.add_subcommand("dump", "read every register once and write the CSV file of \"Save to CSV\"");
    dump->add_option("--devices", dumpDevices, "devices to load, by ID or name (default: all)")->delimiter(',');
    dump->add_option("--out", dumpOut, "file to write, replaced in one step (default: standard output)");

    std::string device, reg, value, file;
    bool program = false;
    CLI::App* get = app.add_subcommand("get", "one register's value text and unit");
    get->add_option("DEVICE", device, "device ID or name")->required();
    get->add_option("REGISTER", reg, "register number or name")->required();

    CLI::App* set = app.add_subcommand("set", "write one register, limited to its range as the value editor does");
    set->add_option("DEVICE", device, "device ID or name")->required();
    set->add_option("REGISTER", reg, "register number or name")->required();
    set->add_option("VALUE", value, "value as shown (scaled), enumeration name or index, or text")->required();
    set->add_flag("--program", program, "also keep it in the device's nonvolatile memory");

    CLI::App* getData = app.add_subcommand("get-datafile", "fetch the device's data file into FILE (Service level)");
    getData->add_option("DEVICE", device, "device ID or name")->required();
    getData->add_option("FILE", file, "file to write, replaced in one step")->required();

    CLI::App* setData = app.add_subcommand("set-datafile", "send FILE as the device's data file (Service level)");
    setData->add_option("DEVICE", device, "device ID or name")->required();
    setData->add_option("FILE", file, "file holding the block, check word first")->required();

    bool allErrors = false;
    CLI::App* errors = app.add_subcommand("errors", "active errors of every device");
    errors->add_flag("--all", allErrors, "the whole catalogue of the devices' error lists instead");

    MonitorOptions monitorOptions;
    CLI::App* monitor =
        app.add_subcommand("monitor", "every frame in the frame debugger's format until interrupted (Advanced level)");
    monitor->add_option("--source", monitorOptions.source, "list only frames from this node (hexadecimal)");
    monitor->add_option("--dest", monitorOptions.dest, "list only frames to this node (hexadecimal)");
    monitor->add_option("--reg", monitorOptions.reg, "list only frames of this register (hexadecimal)");
    monitor->add_option("--candump", monitorOptions.candump,
                        "also write every frame, unfiltered, to FILE in candump's log format");
    monitor->add_option("--seconds", monitorOptions.seconds, "stop after this many seconds")
        ->check(CLI::PositiveNumber);

    WatchOptions watchOptions;
    CLI::App* watch = app.add_subcommand("watch", "register values as they arrive: time, row, value text");
    watch->add_option("DEVICE", watchOptions.device, "device ID or name")->required();
    watch->add_option("REGISTER", watchOptions.registers, "registers by number or name, at most 8")->required();
    watch->add_flag("--poll", watchOptions.poll, "ask for the values again and again instead of listening");
    watch->add_option("--log", watchOptions.log, "also write the \".ASC\" watch log of \"Log to file\" to FILE");
    watch->add_option("--seconds", watchOptions.seconds, "stop after this many seconds")->check(CLI::PositiveNumber);

    std::vector<std::string> cloneDevices;
    std::string cloneOut;
    CLI::App* cloneBench = app.add_subcommand(
        "clone-bench", "record the instruments on the bus as a bench file that virtual-bench --bench plays");
    cloneBench->add_option("--devices", cloneDevices, "devices to record, by ID or name (default: all)")->delimiter(',');
    cloneBench->add_option("--out", cloneOut, "bench file to write, replaced in one step")->required();

    std::string newValue;
    CLI::App* setId = app.add_subcommand("set-id", "give a device a new node address (Advanced level)");
    setId->add_option("DEVICE", device, "device ID or name")->required();
    setId->add_option("NEWID", newValue, "new ID, 0 to 63")->required();
    CLI::App* setName = app.add_subcommand("set-name", "give a device a new name (Advanced level)");
    setName->add_option("DEVICE", device, "device ID or name")->required();
    setName->add_option("NAME", newValue, "new name, 1 to 8 characters")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int status = app.exit(error);
        return status == 0 ? kSuccess : kBadArgument;
    }
    // The stored device belongs to the stored connection type; another type opens
    // what its own file names.
    if (port->count() == 0 && common.connection != stored.connection) common.port.clear();

    Context context{common, GrantedLevel(common, stored)};
    if (common.level && static_cast<int>(context.level) < *common.level) {
        std::cerr << "tessaline-cli: the password does not allow level " << *common.level << "; working at level "
                  << static_cast<int>(context.level) << std::endl;
    }
    try {
        if (*scan) return RunScan(context);
        if (*dump) return RunDump(context, dumpDevices, dumpOut);
        if (*get) return RunGet(context, device, reg);
        if (*set) return RunSet(context, device, reg, value, program);
        if (*getData) return RunGetDataFile(context, device, file);
        if (*setData) return RunSetDataFile(context, device, file);
        if (*errors) return RunErrors(context, allErrors);
        if (*monitor) return RunMonitor(context, monitorOptions);
        if (*watch) return RunWatch(context, watchOptions);
        if (*cloneBench) return RunCloneBench(context, cloneDevices, cloneOut);
        if (*setId) return RunSetId(context, device, newValue);
        if (*setName) return RunSetName(context, device, newValue);
    } catch (const std::exception& e) {
        std::cerr << "tessaline-cli: " << e.what() << std::endl;
        return kFileError;
    }
    return kBadArgument;
}
