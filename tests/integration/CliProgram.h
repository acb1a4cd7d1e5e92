// tessaline-cli run as a program, as a shell runs it, for the tests that drive it
// against the virtual bench.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/buslink/DriverLibrary.h"

namespace tessaline::testing {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs tessaline-cli with args, words as the shell splits them; its standard error
// goes through a file in the current folder.
inline CliRun RunCli(const std::string& args) {
    const std::string err = (std::filesystem::current_path() / "stderr.txt").string();
    const std::string command = "timeout 120 " + ProgramDirectory() + "/tessaline-cli " + args + " 2>" + err;
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadWholeFile(err);
    return run;
}

}  // namespace tessaline::testing
