// Why an adapter could not be opened, in plain words, where the driver's result
// code alone would only say that there is no connection: the rule, with the
// questions it asks of the system given to it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ucan.h"

namespace tessaline {

using ProblemProbe = std::function<std::optional<std::string>()>;

// For an adapter that reported "not available": the USB adapter (connection type
// 1) may be plugged in but not allowed to this user, which usbPermissionProblem
// tells; the SocketCAN interface (type 4) may be missing or down, which
// canInterfaceProblem tells. Nothing for other types and codes.
inline std::optional<std::string> OpenFailureReason(int connectionType, UcanResult code,
                                                    const ProblemProbe& usbPermissionProblem,
                                                    const ProblemProbe& canInterfaceProblem) {
    constexpr int kUsbAdapter = 1;
    constexpr int kSocketCan = 4;
    if (code != UCAN_ERR_HARDWARE) return std::nullopt;
    if (connectionType == kUsbAdapter) return usbPermissionProblem();
    if (connectionType == kSocketCan) return canInterfaceProblem();
    return std::nullopt;
}

}  // namespace tessaline
