// tessaline-cli run as a program against the virtual bench through libcorvane.so,
// from the bench's scratch folder, which is its settings folder too: what it
// prints, what it writes and its exit status.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BenchSession.h"
#include "app/buslink/DriverLibrary.h"

namespace tessaline::testing {

inline constexpr const char* kService = "--level 1 --password PRv53wd";
inline constexpr const char* kAdvanced = "--level 2 --password eBxq41u";

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string CliProgram() { return ProgramDirectory() + "/tessaline-cli"; }

// tessaline-cli with the settings of the current folder, then args.
inline std::string CliHere(const std::string& args) {
    return CliProgram() + " --settings-dir " + std::filesystem::current_path().string() + " " + args;
}

// Runs a command line, words as the shell splits them (a redirection of standard
// output among them is the shell's), for at most 120 s; its standard error goes
// through a file in the current folder.
inline CliRun RunCommandLine(const std::string& commandLine) {
    const std::string err = (std::filesystem::current_path() / "stderr.txt").string();
    const std::string command = "timeout 120 " + commandLine + " 2>" + err;
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(err);
    return run;
}

class CliOnBench : public ::testing::Test {
protected:
    // The bench that SetUp starts: the default one unless a fixture names another.
    virtual std::string BenchFile() const { return std::string(BENCH_DIR) + "/default.json"; }

    void SetUp() override {
        const auto error = session.Start(BenchFile());
        ASSERT_FALSE(error) << *error;
    }

    // The words every run begins with: the serial driver on port, settings from here.
    std::string CliCommand(const std::string& port = {}) const {
        return CliHere("--connection 2 --port " + (port.empty() ? session.PortPath() : port));
    }

    // Runs tessaline-cli on the bench's port (or port) with args.
    CliRun Cli(const std::string& args, const std::string& port = {}) {
        return RunCommandLine(CliCommand(port) + " " + args);
    }

    template <typename F>
    auto OnBus(F&& f) {
        return session.OnBus(std::forward<F>(f));
    }

    BenchSession session;
};

}  // namespace tessaline::testing
