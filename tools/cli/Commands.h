// The commands of tessaline-cli. Each checks its arguments before it connects, runs
// the workbench through a Session and returns its exit status (ExitStatus.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CommonOptions.h"
#include "app/settings/AccessLevel.h"

namespace tessaline::cli {

struct Context {
    CommonOptions common;
    AccessLevel level = AccessLevel::User;
};

int RunScan(const Context& context);
int RunDump(const Context& context, const std::vector<std::string>& devices, const std::string& out);
int RunGet(const Context& context, const std::string& device, const std::string& reg);
int RunSet(const Context& context, const std::string& device, const std::string& reg, const std::string& value,
           bool program);
int RunGetDataFile(const Context& context, const std::string& device, const std::string& file);
int RunSetDataFile(const Context& context, const std::string& device, const std::string& file);
int RunErrors(const Context& context, bool all);

struct MonitorOptions {
    std::string source, dest, reg;  // hexadecimal masks; empty: off
    std::string candump;            // file for the candump log; empty: none
    double seconds = 0;             // 0: until interrupted
};
int RunMonitor(const Context& context, const MonitorOptions& options);

struct WatchOptions {
    std::string device;
    std::vector<std::string> registers;
    bool poll = false;    // ask for the values again and again instead of listening
    std::string log;      // the ".ASC" log of "Log to file"; empty: none
    double seconds = 0;   // 0: until interrupted
};
int RunWatch(const Context& context, const WatchOptions& options);

// devices: by ID or name, all when empty; out: the bench file to write.
int RunCloneBench(const Context& context, const std::vector<std::string>& devices, const std::string& out);

int RunSetId(const Context& context, const std::string& device, const std::string& newId, bool force);
int RunSetName(const Context& context, const std::string& device, const std::string& name);

}  // namespace tessaline::cli
