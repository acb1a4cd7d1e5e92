/*
 * Finds the run's password by precedence, and separately asks for it on the terminal with echo
 * off. PasswordGiven returns a password, a failure reason, or neither, so the caller can tell
 * "none given" apart from "file unreadable".
 */
#include "Password.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "app/InputFile.h"

namespace tessaline::cli {

namespace {

// Far more than any password; a larger file is surely the wrong one.
constexpr std::size_t kLargestPasswordFile = 4096;

std::string FirstLine(const std::string& text) {
    // Only the first line counts, and a trailing carriage return from a CRLF file is dropped:
    // "abc\r\nxyz" gives "abc".
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

GivenPassword PasswordGiven(const std::optional<std::string>& option, const std::string& file) {
    if (option) return {option, std::nullopt};
    if (!file.empty()) {
        const InputFileBytes read = ReadRegularFile(file, kLargestPasswordFile);
        if (read.failure) return {std::nullopt, "cannot read " + file + ": " + *read.failure};
        return {FirstLine(read.bytes), std::nullopt};
    }
    if (const char* value = std::getenv(kPasswordVariable); value != nullptr) return {std::string(value), std::nullopt};
    return {};
}

std::optional<std::string> PromptForPassword(int level) {
    if (isatty(STDIN_FILENO) != 1) return std::nullopt;
    termios saved{};
    // When the terminal's attributes cannot be read, the prompt still runs, but echo is left as it
    // is and nothing is restored.
    const bool echoOff = tcgetattr(STDIN_FILENO, &saved) == 0;
    if (echoOff) {
        termios quiet = saved;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::cerr << "Password for access level " << level << ": " << std::flush;
    std::string line;
    std::getline(std::cin, line);
    // Echo is restored right after reading, also when getline hit end of input.
    if (echoOff) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << std::endl;
    // An empty answer or end of input counts as no password.
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace tessaline::cli
