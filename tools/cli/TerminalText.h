// Device texts on a terminal line: every control character is shown as an escape,
// so a device's name or value can neither drive the terminal nor break the form of
// one record per line.
//
//   "\x1b[2J"      -> "\\x1b[2J"
//   "two\nlines"   -> "two\\x0alines"
//   "a\u0085b"     -> "a\\u0085b"   (a control character of Latin-1's upper half)
//   "\x9b"         -> "\\x9b"        (a byte that is no UTF-8)
//   "20 \xC2\xB0" "C" -> unchanged   (the degree sign is text)
#pragma once

#include <string>
#include <string_view>

namespace tessaline::cli {

std::string EscapedForTerminal(std::string_view text);

}  // namespace tessaline::cli
