// virtual-bench: a serial adapter with a bus of instruments, on a pseudo-terminal;
// it speaks adapter packets, or slcan with --protocol slcan.
// The first line of output is the path of the port to connect to.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>
#include <unistd.h>

#include "BenchFile.h"
#include "BenchRuntime.h"
#include "app/settings/SettingsLocation.h"
#include "app/tools/FrameMonitorLine.h"
#include "corvane_ini_file.h"

namespace {

using namespace tessaline::bench;

// Exit code for a bad or incomplete option, kept apart from EXIT_FAILURE, which Run returns when
// the bench file, the port, the link or the INI files fail.
constexpr int kExitUsage = 2;

// An empty link or iniDirectory turns that feature off, and baud 0 leaves the line unpaced; the
// bench file defaults to benches/default.json in the program's folder.
struct Options {
    std::string benchFile = (tessaline::ProgramFolder() / "benches" / "default.json").string();
    std::string link;
    std::string iniDirectory;
    unsigned baud = 0;
    LinkProtocol protocol = LinkProtocol::Packets;
    bool verbose = false;
};

constexpr const char* kUsage =
    "usage: virtual-bench [--bench FILE] [--protocol packets|slcan] [--link PATH] [--write-ini DIR] [--baud N]\n"
    "                     [--verbose]\n"
    "  --bench FILE     devices to simulate (default: benches/default.json beside the program)\n"
    "  --protocol P     what the adapter speaks: packets (default; serial and USB drivers) or slcan\n"
    "  --link PATH      also make PATH a symbolic link to the port\n"
    "  --write-ini DIR  write DIR/CORVANE.INI naming the port, and DIR/SLCAN.INI with --protocol slcan\n"
    "  --baud N         pace the line both ways to N bit/s, 10 bits a byte (default: unpaced)\n"
    "  --verbose        print every frame on the bus\n"
    "Commands on standard input: type help. SIGINT or SIGTERM stops the bench.\n";

// The exit code when the program is to end at once, none to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
    // An option that wants a value but comes last has hasValue false, so it drops to the final
    // else and is reported as incomplete.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return EXIT_SUCCESS;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--bench" && hasValue) {
            options.benchFile = argv[++i];
        } else if (arg == "--protocol" && hasValue) {
            if (!ParseLinkProtocol(argv[++i], options.protocol)) {
                std::cerr << "virtual-bench: --protocol wants packets or slcan\n";
                return kExitUsage;
            }
        } else if (arg == "--link" && hasValue) {
            options.link = argv[++i];
        } else if (arg == "--write-ini" && hasValue) {
            options.iniDirectory = argv[++i];
        } else if (arg == "--baud" && hasValue) {
            char* end = nullptr;
            const unsigned long baud = std::strtoul(argv[++i], &end, 10);
            // A non-empty *end rejects trailing text such as "9600x", and baud == 0 rejects "0";
            // "115200" passes all three tests and is stored.
            if (*end != '\0' || baud == 0 || baud > 100'000'000) {
                std::cerr << "virtual-bench: --baud wants a bit rate from 1 to 100000000\n";
                return kExitUsage;
            }
            options.baud = static_cast<unsigned>(baud);
        } else {
            std::cerr << "virtual-bench: unknown or incomplete option " << arg << "\n" << kUsage;
            return kExitUsage;
        }
    }
    return std::nullopt;
}

// An existing symbolic link at the path is replaced, but any other file there is left alone and
// counts as failure; the error_code overloads report problems instead of throwing.
bool MakeLink(const std::string& link, const std::string& target) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto status = fs::symlink_status(link, error);
    if (fs::exists(status) && !fs::is_symlink(status)) {
        std::cerr << "virtual-bench: " << link << " exists and is not a symbolic link; not replaced\n";
        return false;
    }
    fs::remove(link, error);
    fs::create_symlink(target, link, error);
    if (error) std::cerr << "virtual-bench: cannot link " << link << ": " << error.message() << "\n";
    // Each error_code call resets the code on success, so the result reflects create_symlink.
    return !error;
}

// Removes the link only while it still points at this port, so a link that something else has
// since replaced is left in place.
void RemoveLink(const std::string& link, const std::string& target) {
    std::error_code error;
    if (std::filesystem::read_symlink(link, error) == target) std::filesystem::remove(link, error);
}

bool WriteIni(const std::string& directory, const std::string& port, LinkProtocol protocol) {
    std::vector<const char*> files = {"CORVANE.INI"};
    // SLCAN.INI goes to the front so CORVANE.INI is always written last; the loop stops at the
    // first file that cannot be written.
    if (protocol == LinkProtocol::Slcan) files.insert(files.begin(), "SLCAN.INI");
    // CORVANE.INI last: scripts wait for it.
    for (const char* file : files) {
        const auto path = std::filesystem::path(directory) / file;
        if (corvane::WriteAdapterIni(path, "port", port)) continue;
        std::cerr << "virtual-bench: cannot write " << path.string() << "\n";
        return false;
    }
    return true;
}

void PrintOut(const std::string& text) {
    // Flushing at once lets a script reading through a pipe see the port line without waiting for
    // a buffer to fill.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int Run(const Options& options) {
    const BenchFileResult loaded = LoadBenchFile(options.benchFile);
    if (!loaded.bench) {
        std::cerr << "virtual-bench: " << loaded.error << "\n";
        return EXIT_FAILURE;
    }

    // Signals are taken by sigwait below; every thread started from here on blocks them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // The mask is set before the runtime exists, so its threads inherit it and only the sigwait
    // below receives SIGINT and SIGTERM.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a closed pipe would end the process.
    std::signal(SIGPIPE, SIG_IGN);  // a reader of our output may go away; the bench goes on

    RuntimeOptions runtimeOptions;
    runtimeOptions.protocol = options.protocol;
    runtimeOptions.baud = options.baud;
    runtimeOptions.verbose = options.verbose;
    runtimeOptions.commandFd = STDIN_FILENO;
    runtimeOptions.print = PrintOut;
    // A quit command raises SIGTERM on the process, which wakes the sigwait and so stops the bench
    // by the same path as a signal.
    runtimeOptions.quit = [] { ::kill(::getpid(), SIGTERM); };
    BenchRuntime runtime(*loaded.bench, runtimeOptions);
    if (const auto error = runtime.Open()) {
        std::cerr << "virtual-bench: " << *error << "\n";
        return EXIT_FAILURE;
    }
    // The link and the INI file are in place by the time a script reads the port's line.
    const std::string port = runtime.SlavePath();
    if (!options.link.empty() && !MakeLink(options.link, port)) return EXIT_FAILURE;
    if (!options.iniDirectory.empty() && !WriteIni(options.iniDirectory, port, options.protocol)) {
        // If the INI files fail, the link just made is taken away again so no link to a dead port
        // remains.
        if (!options.link.empty()) RemoveLink(options.link, port);
        return EXIT_FAILURE;
    }
    PrintOut(port + "\n");
    if (options.verbose) PrintOut(std::string(tessaline::kFrameMonitorHeader) + "\n");

    runtime.Start();
    int signal = 0;
    // The main thread blocks here until SIGINT or SIGTERM; the runtime is stopped before the link
    // is removed.
    sigwait(&stopSignals, &signal);
    runtime.Stop();
    if (!options.link.empty()) RemoveLink(options.link, port);
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        Options options;
        // A code comes back for --help (0) or a usage error (2); nullopt means the options are
        // complete and the bench runs.
        if (const auto code = ParseOptions(argc, argv, options)) return *code;
        return Run(options);
    } catch (const std::exception& error) {
        std::cerr << "virtual-bench: " << error.what() << "\n";
        return EXIT_FAILURE;
    }
}
