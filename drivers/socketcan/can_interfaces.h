// The CAN network interfaces of this computer, as the kernel lists them under
// /sys/class/net, and what keeps one from being used, in plain words. Standard
// library only: the workbench lists them in its options and explains a failed
// connection with them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sockcan {

inline const std::filesystem::path kNetClassFolder = "/sys/class/net";

// The names of the interfaces whose type is CAN (280), sorted.
std::vector<std::string> CanInterfaces(const std::filesystem::path& netFolder = kNetClassFolder);

// Why the interface cannot carry the bus: missing, no CAN interface, or down; none
// when it is a CAN interface that is up.
std::optional<std::string> CanInterfaceProblem(const std::string& name,
                                               const std::filesystem::path& netFolder = kNetClassFolder);

}  // namespace sockcan
