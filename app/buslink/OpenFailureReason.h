// Why an adapter could not be opened, in plain words, where the driver's result
// code alone would only say that there is no connection.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ucan.h"

namespace tessaline {

// For the USB adapter (connection type 1) that reported "not available": an
// adapter may be plugged in that this user is not allowed to open, which
// usbPermissionProblem tells. Nothing for other types and codes.
inline std::optional<std::string> OpenFailureReason(
    int connectionType, UcanResult code, const std::function<std::optional<std::string>()>& usbPermissionProblem) {
    constexpr int kUsbAdapter = 1;
    if (connectionType != kUsbAdapter || code != UCAN_ERR_HARDWARE) return std::nullopt;
    return usbPermissionProblem();
}

}  // namespace tessaline
