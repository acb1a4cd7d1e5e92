// Replacing a file as one step, so a reader, a crash or a full disk never leaves a
// half-written file behind: the bytes go to a temporary file beside the target,
// which is flushed to disk and then renamed over it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaline {

// Creates path or replaces it with bytes. A new file gets the usual permissions
// (0666 less the umask), a replaced one keeps its own. On failure the old file is
// left as it was, no temporary file remains, and the result is the system's error
// text naming the file.
std::optional<std::string> ReplaceFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace tessaline
