// The access password of a run, without it showing in the process list: from
// --password, else the first line of --password-file, else TESSALINE_PASSWORD, else
// (only when a level above the stored password's is asked for and standard input
// is a terminal) typed at a prompt without echo.
#pragma once

#include <optional>
#include <string>

namespace tessaline::cli {

inline constexpr const char* kPasswordVariable = "TESSALINE_PASSWORD";

struct GivenPassword {
    std::optional<std::string> password;  // none given
    std::optional<std::string> failure;   // the file could not be read: the reason
};

// option: --password; file: --password-file, "" for none.
GivenPassword PasswordGiven(const std::optional<std::string>& option, const std::string& file);

// Asks for the password of level on the terminal; none when standard input is no
// terminal or the user gives nothing.
std::optional<std::string> PromptForPassword(int level);

}  // namespace tessaline::cli
