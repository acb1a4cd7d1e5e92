// One run of the workbench for a command: the connection through the driver of the
// chosen type and port, the scan, the menu load and the register reading, each
// driven as fast as the bus answers, with a progress bar; disconnected when it
// goes, also after a signal stopped it.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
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

    // Opens the adapter; with scan, also finds the devices.
    // kSuccess, kNoConnection, kNoDevice, or the status of a stopping signal.
    int Connect(bool scan = true);
    // Connects and scans for the devices of a --devices list, by ID or name, all
    // when none is given: their IDs, ascending, in ids. A text that names no device
    // fails before anything is sent (kBadArgument), one that did not answer the
    // scan with kNoDevice; each failure is reported. With load and no list, every
    // device is loaded as well, from the moment it answers the scan; Load(ids)
    // then only reports how that went.
    int ConnectTo(const std::vector<std::string>& devices, std::vector<std::uint8_t>& ids, bool load = false);
    // Loads the menus and error lists of ids unless exactly these are loaded
    // already. A device whose menu list did not arrive (kTimeout) or failed its check
    // (kCheckWordError) is named on standard error; so is one whose error list is
    // missing, as a note unless errorListsNeeded makes it a failure too. The status
    // of the first failed device, in load order; a signal's when one stopped it.
    int Load(const std::vector<std::uint8_t>& ids, bool errorListsNeeded = false);
    // Reads every loaded register once; kTimeout when a device stopped answering.
    int ReadAll();
    // Reads these registers once, and only these; kTimeout as ReadAll.
    int Read(const std::vector<MenuItemType*>& items);
    // Ticks until no procedure runs, with the progress bar; false when a signal
    // stopped it first.
    bool RunUntilRest();
    // One turn of the workbench's timer: waits up to timeout for work, runs the GUI
    // calls of the watch worker on this thread, ticks.
    void Tick(std::chrono::milliseconds timeout);

    Workbench& Bench() { return bench_; }
    CliUserPort& User() { return user_; }

private:
    enum class Scan { None, Only, AndLoad };
    int Open(Scan scan);
    // No procedure runs: neither the window's nor the tools' nor a data file's.
    bool Resting() const;
    void ShowProgress();
    int ReportLoad(bool errorListsNeeded);

    const CommonOptions& options_;
    CliUserPort user_;
    Workbench bench_;
    std::vector<std::uint8_t> loaded_;
};

}  // namespace tessaline::cli
