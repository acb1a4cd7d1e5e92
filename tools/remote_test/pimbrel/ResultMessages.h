// The message box each result code of the remote-control library shows.
#pragma once

#include <optional>
#include <string>

namespace pimbrel {

struct ResultMessage {
    std::string text;
    std::string caption;
};

// Nothing for 0 and for codes the library does not define.
std::optional<ResultMessage> MessageForResult(int code);

}  // namespace pimbrel
