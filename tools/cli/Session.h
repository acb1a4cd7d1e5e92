// One run of the workbench for a command: the connection through the driver of the
// chosen type and port, the scan and the menu load, driven by the workbench's timer
// with a progress bar; disconnected when it goes, also after a signal stopped it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "CliUserPort.h"
#include "CommonOptions.h"
#include "app/Workbench.h"

namespace tessaline::cli {

class Session {
public:
    explicit Session(const CommonOptions& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Opens the adapter; with scan, also finds the devices (and loads a lone one).
    // kSuccess, kNoConnection, kNoDevice, or the status of a stopping signal.
    int Connect(bool scan = true);
    // Loads the menus and error lists of ids unless the scan loaded exactly these
    // already. A device whose menu list did not arrive (kTimeout) or failed its check
    // (kCheckWordError) is named on standard error; so is one whose error list is
    // missing, as a note unless errorListsNeeded makes it a failure too. The status
    // of the first failed device, in load order; a signal's when one stopped it.
    int Load(const std::vector<std::uint8_t>& ids, bool errorListsNeeded = false);
    // Reads every loaded register once; kTimeout when one did not answer.
    int ReadAll();
    // Ticks until no procedure runs, with the progress bar; false when a signal
    // stopped it first.
    bool RunUntilRest();
    // One turn of the workbench's timer: waits up to timeout for work, runs the GUI
    // calls of the watch worker on this thread, ticks.
    void Tick(std::chrono::milliseconds timeout);

    Workbench& Bench() { return bench_; }
    CliUserPort& User() { return user_; }

private:
    int ReportLoad(bool errorListsNeeded);

    const CommonOptions& options_;
    CliUserPort user_;
    Workbench bench_;
    std::vector<std::uint8_t> loaded_;
};

}  // namespace tessaline::cli
