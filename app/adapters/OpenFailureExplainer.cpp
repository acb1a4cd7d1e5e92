/*
 * Joins the open-failure rule to the system: a USB permission probe and a probe of the interface
 * the SocketCAN settings file names.
 */
#include "app/adapters/OpenFailureExplainer.h"

#include "app/adapters/OpenFailureReason.h"
#include "can_interfaces.h"
#include "sockcan_settings.h"
#include "usb_access.h"

namespace tessaline {

std::optional<std::string> ExplainOpenFailure(int connectionType, UcanResult code) {
    // The lambdas defer each probe until the rule picks it.
    return OpenFailureReason(
        connectionType, code, [] { return halvend::UsbPermissionProblem(); },
        [] { return sockcan::CanInterfaceProblem(sockcan::ReadSockcanSettings().device); });
}

}  // namespace tessaline
