// tessaline-cli: the workbench's service tasks from a shell, for scripts, test
// stations and other CAN tools. Every command connects, does its work and
// disconnects; its exit status tells what failed (ExitStatus.h).
#include <CLI/CLI.hpp>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "Commands.h"
#include "ExitStatus.h"
#include "Password.h"
#include "Report.h"
#include "StopSignal.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsLocation.h"

namespace {

using namespace tessaline;
using namespace tessaline::cli;
namespace fs = std::filesystem;

// Text at the head of the top-level help.
constexpr const char* kDescription =
    "Tessaline on the command line: scan the bus, dump, read and write registers,\n"
    "move data files, list device errors, capture frames, program IDs and names.\n"
    "Devices are given by decimal ID or by name, registers by number or by name.";

// Footer of the top-level help, followed by kExitStatusHelp. The folder order it describes is the
// one SettingsFolder below follows.
constexpr const char* kSettingsHelp =
    "Defaults of --connection, --port, --level, the password and the watch log's rate\n"
    "come from tessaline.ini and the adapter's CORVANE.INI, SLCAN.INI or SOCKCAN.INI in\n"
    "the settings folder: --settings-dir, else $TESSALINE_SETTINGS_DIR, else beside the\n"
    "program when it is writable and not installed, else $XDG_CONFIG_HOME/tessaline.\n"
    "Nothing is ever written there. The password may also come from --password-file or\n"
    "$TESSALINE_PASSWORD, or is asked for when a level needs it and a terminal is there.\n"
    "Wherever a FILE is written, - means standard output.\n\n";

// Read by SettingsFolder only when --settings-dir is empty; an empty value counts as unset.
constexpr const char* kSettingsVariable = "TESSALINE_SETTINGS_DIR";

// The help of a command also shows the options that every command takes.
class HelpFormatter : public CLI::Formatter {
public:
    // Only a command's help has a parent app. The top-level help keeps the plain footer; a
    // command's help gets the parent's shared options, then the parent's footer.
    std::string make_footer(const CLI::App* app) const override {
        const CLI::App* parent = app->get_parent();
        if (parent == nullptr) return CLI::Formatter::make_footer(app);
        // Only named options belong in the shared group: positionals, the help flag and --version
        // are dropped, since they are not options a command takes.
        const auto shared = parent->get_options([parent](const CLI::Option* option) {
            return option->nonpositional() && option != parent->get_help_ptr() && option->get_name() != "--version";
        });
        // make_group begins with the blank line that the help has put already.
        return make_group("Options of every command", false, shared).substr(1) + "\n" +
               CLI::Formatter::make_footer(parent);
    }
};

// A number of seconds above 0, said without the range of a double.
CLI::Validator PositiveSeconds() {
    // The validator accepts the text only when strtod reads all of it and the value is finite and
    // above 0; an empty returned string means accepted. "2.5" passes, while "2s" stops at the s,
    // and "0", "-1" and "inf" fail.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char* end = nullptr;
            const double seconds = std::strtod(text.c_str(), &end);
            // end at the start means no number was read at all; a character left after end means
            // trailing text.
            if (end == text.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0) {
                return "a number of seconds above 0, not " + text;
            }
            return {};
        },
        "SECONDS");
}

// The first word left over that is no option, when no command was found, for a
// clearer message than "A subcommand is required".
std::optional<std::string> UnknownCommand(const CLI::App& app) {
    // A parsed command means nothing was mistyped.
    if (!app.get_subcommands().empty()) return std::nullopt;
    // Of the words the parser left over, the first that does not start with '-' is named. For
    // "tessaline-cli scna" that gives "scna".
    for (const std::string& word : app.remaining()) {
        if (!word.empty() && word[0] != '-') return word;
    }
    return std::nullopt;
}

std::string CommandList(const CLI::App& app) {
    std::string list;
    // An empty filter lists every command, joined with ", ", e.g. "scan, dump, get".
    for (const CLI::App* command : app.get_subcommands({})) list += (list.empty() ? "" : ", ") + command->get_name();
    return list;
}

// The option is already absolute when non-empty; the environment variable is made absolute here;
// otherwise FindSettingsFolder searches.
fs::path SettingsFolder(const std::string& option) {
    if (!option.empty()) return option;
    if (const char* folder = std::getenv(kSettingsVariable); folder != nullptr && *folder != '\0') {
        return AbsoluteArgument(folder);
    }
    return FindSettingsFolder();
}

}  // namespace

int main(int argc, char** argv) {
    StopOnSignals();
    // Only LC_TIME follows the user's locale. LC_NUMERIC stays "C", so strtod in PositiveSeconds
    // keeps '.' as the decimal point whatever the user's language.
    std::setlocale(LC_TIME, "");

    CLI::App app{kDescription, "tessaline-cli"};
    app.formatter(std::make_shared<HelpFormatter>());
    // The top-level footer is also what HelpFormatter appends below each command's shared options.
    app.footer(std::string(kSettingsHelp) + kExitStatusHelp);
    // Exactly one command per run. With fallthrough, options of the top-level app may also follow
    // the command, as in "get 5 8 --level 1".
    app.require_subcommand(1);
    app.fallthrough();
    app.set_version_flag("--version", std::string("tessaline-cli ") + TESSALINE_VERSION);

    // common gathers the top-level options. The Option pointers of --connection and --port are
    // kept so that count() can tell later whether they were typed or must come from the stored
    // defaults.
    CommonOptions common;
    CLI::Option* connection =
        app.add_option("--connection", common.connection,
                       "driver: 0 USB-CAN module, 1 direct USB (libhalvend.so), 2 serial (libcorvane.so),\n"
                       "3 slcan adapter (libslcan.so), 4 SocketCAN (libsockcan.so) (default: tessaline.ini's)")
            ->check(CLI::Range(0, 4));
    CLI::Option* port = app.add_option("--port", common.port,
                                       "serial port of the adapter, e.g. /dev/ttyUSB0, or the CAN interface for 4, "
                                       "e.g. can0 (default: the one its settings file names)");
    app.add_option("--level", common.level, "access level: 0 User, 1 Service, 2 Advanced (needs its password)")
        ->check(CLI::Range(0, 2));
    app.add_option("--password", common.password,
                   "access password for this run (it shows in the process list: prefer the two below)");
    std::string passwordFile;
    app.add_option("--password-file", passwordFile, "read the access password from the first line of FILE");
    std::string settingsDir;
    app.add_option("--settings-dir", settingsDir, "read tessaline.ini and the adapters' files from DIR");
    app.add_flag("--json", common.json, "print records as JSON objects, one per line");

    CLI::App* scan = app.add_subcommand("scan", "devices on the bus, one per line: ID and name");

    std::vector<std::string> dumpDevices;
    std::string dumpOut;
    CLI::App* dump = app.add_subcommand("dump", "read every register once and write the CSV file of \"Save to CSV\"");
    // The delimiter splits one value at commas, so "--devices 5,PUMP" gives two devices.
    dump->add_option("--devices", dumpDevices, "devices to load, by ID or name (default: all)")->delimiter(',');
    dump->add_option("--out", dumpOut,
                     "file to write, a regular file replaced in one step (default: standard output; with --json, "
                     "one record per register goes there instead)");

    // These are shared by get, set, the data-file commands, set-id and set-name. Only one command
    // is parsed per run, so they never carry values for two commands.
    std::string device, reg, value, file;
    bool program = false;
    CLI::App* get = app.add_subcommand("get", "one register's value text and unit");
    get->add_option("DEVICE", device, "device ID or name")->required();
    get->add_option("REGISTER", reg, "register number or name")->required();

    CLI::App* set = app.add_subcommand(
        "set", "write one register, limited to its range as the value editor does, and show what it then holds");
    set->add_option("DEVICE", device, "device ID or name")->required();
    set->add_option("REGISTER", reg, "register number or name")->required();
    set->add_option("VALUE", value, "value as shown (scaled), enumeration name or index, or text")->required();
    set->add_flag("--program", program, "also keep it in the device's nonvolatile memory");

    CLI::App* getData = app.add_subcommand("get-datafile", "fetch the device's data file into FILE (Service level)");
    getData->add_option("DEVICE", device, "device ID or name")->required();
    getData->add_option("FILE", file, "file to write, a regular file replaced in one step")->required();

    CLI::App* setData = app.add_subcommand("set-datafile", "send FILE as the device's data file (Service level)");
    setData->add_option("DEVICE", device, "device ID or name")->required();
    setData->add_option("FILE", file, "regular file holding the block, check word first")->required();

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
                        "also write every frame, unfiltered, to FILE in candump's log format (-: that alone on "
                        "standard output)");
    monitor->add_option("--seconds", monitorOptions.seconds, "stop after this many seconds")->check(PositiveSeconds());

    WatchOptions watchOptions;
    CLI::App* watch = app.add_subcommand("watch", "register values as they arrive: time, row, value text");
    watch->add_option("DEVICE", watchOptions.device, "device ID or name")->required();
    watch->add_option("REGISTER", watchOptions.registers, "registers by number or name, at most 8")->required();
    watch->add_flag("--poll", watchOptions.poll, "ask for the values again and again instead of listening");
    watch->add_option("--log", watchOptions.log,
                      "also write the \".ASC\" watch log of \"Log to file\" to FILE, at most as many lines a "
                      "minute as tessaline.ini's log rate allows");
    watch->add_option("--seconds", watchOptions.seconds, "stop after this many seconds")->check(PositiveSeconds());

    std::vector<std::string> cloneDevices;
    std::string cloneOut;
    CLI::App* cloneBench = app.add_subcommand(
        "clone-bench", "record the instruments on the bus as a bench file that virtual-bench --bench plays");
    cloneBench->add_option("--devices", cloneDevices, "devices to record, by ID or name (default: all)")->delimiter(',');
    cloneBench->add_option("--out", cloneOut, "bench file to write, replaced in one step")->required();

    // Holds the new ID for set-id or the new name for set-name, as typed; RunSetId and RunSetName
    // check it.
    std::string newValue;
    bool force = false;
    CLI::App* setId = app.add_subcommand("set-id", "give a device a new node address (Advanced level)");
    setId->add_option("DEVICE", device, "device ID or name")->required();
    setId->add_option("NEWID", newValue, "new ID, 0 to 63")->required();
    setId->add_flag("--force", force, "send it even when another device answers on that ID");
    CLI::App* setName = app.add_subcommand("set-name", "give a device a new name (Advanced level)");
    setName->add_option("DEVICE", device, "device ID or name")->required();
    setName->add_option("NAME", newValue, "new name, 1 to 8 characters")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A zero exit code is how --help and --version end parsing. Only a real error looks for a
        // mistyped command name.
        if (error.get_exit_code() != 0) {
            if (const auto unknown = UnknownCommand(app)) {
                return Fail(kBadArgument, "unknown command: " + *unknown + " (commands: " + CommandList(app) + ")");
            }
        }
        // app.exit prints the help, version or error message. Zero turns into kSuccess through
        // FinishOutput, and any error into kBadArgument.
        const int status = app.exit(error);
        return status == 0 ? FinishOutput(kSuccess) : kBadArgument;
    }

    // Paths of the command line keep the meaning they had where the command began.
    const fs::path settingsFolder = SettingsFolder(AbsoluteArgument(settingsDir));
    // The stored defaults supply the connection, port and log rate used when the command line
    // leaves them out.
    const StoredDefaults stored = ReadStoredDefaults(settingsFolder);
    common.settingsFolder = settingsFolder;
    common.maxLogRate = stored.maxLogRate;
    // The stored connection applies only when --connection was absent; the port below depends on
    // which connection this leaves.
    if (connection->count() == 0) common.connection = stored.connection;
    // The stored device belongs to the stored connection type; another type opens
    // what its own file names.
    if (port->count() == 0) common.port = common.connection == stored.connection ? stored.port : std::string{};
    else if (PortIsPath(common.connection)) common.port = AbsoluteArgument(common.port);
    // All the commands' output paths are made absolute, whichever command runs.
    for (std::string* path : {&dumpOut, &file, &monitorOptions.candump, &watchOptions.log}) {
        *path = AbsoluteArgument(*path);
    }

    // Combines --password with --password-file. A failure text ends the run with kBadArgument
    // before the bus is touched.
    const GivenPassword given = PasswordGiven(common.password, AbsoluteArgument(passwordFile));
    if (given.failure) return Fail(kBadArgument, *given.failure);
    common.password = given.password;
    Context context{common, GrantedLevel(common, stored)};
    // The prompt comes only when a level was asked for, the granted level is lower, and no
    // password was given at all. A wrong password that was given is not asked for again. After a
    // prompt, the level is granted anew.
    if (common.level && static_cast<int>(context.level) < *common.level && !common.password) {
        if ((common.password = PromptForPassword(*common.level))) context.level = GrantedLevel(common, stored);
    }
    // Too low a level is only a warning; the command still runs at the level granted.
    if (common.level && static_cast<int>(context.level) < *common.level) {
        std::cerr << "tessaline-cli: the password does not allow level " << *common.level << "; working at level "
                  << static_cast<int>(context.level) << std::endl;
    }
    // Assigned again so the context holds the password taken from the prompt.
    context.common = common;

    // kBadArgument remains only if no command below matched.
    int status = kBadArgument;
    try {
        // A subcommand converts to true when it was parsed, and require_subcommand(1) makes that
        // exactly one.
        if (*scan) status = RunScan(context);
        else if (*dump) status = RunDump(context, dumpDevices, dumpOut);
        else if (*get) status = RunGet(context, device, reg);
        else if (*set) status = RunSet(context, device, reg, value, program);
        else if (*getData) status = RunGetDataFile(context, device, file);
        else if (*setData) status = RunSetDataFile(context, device, file);
        else if (*errors) status = RunErrors(context, allErrors);
        else if (*monitor) status = RunMonitor(context, monitorOptions);
        else if (*watch) status = RunWatch(context, watchOptions);
        else if (*cloneBench) status = RunCloneBench(context, cloneDevices, cloneOut);
        else if (*setId) status = RunSetId(context, device, newValue, force);
        else if (*setName) status = RunSetName(context, device, newValue);
    } catch (const std::exception& e) {
        // Any exception from a command ends it with a message on standard error and kFileError.
        std::cerr << "tessaline-cli: " << e.what() << std::endl;
        status = kFileError;
    }
    return FinishOutput(status);
}
