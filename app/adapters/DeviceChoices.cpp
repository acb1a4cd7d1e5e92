/*
 * Collects, per connection type, the devices the options can offer and the one each adapter's
 * settings file names. The serial and slcan types list the serial ports under devFolder, given
 * their configured port. SocketCAN lists the CAN interfaces found under netFolder.
 */
#include "app/adapters/DeviceChoices.h"

#include <algorithm>

#include "app/settings/SerialPorts.h"
#include "app/settings/Settings.h"
#include "can_interfaces.h"

namespace tessaline {

std::filesystem::path NetworkInterfaceFolder() { return sockcan::kNetClassFolder; }

std::map<int, DeviceChoice> AdapterDeviceChoices(const std::filesystem::path& settingsFolder,
                                                 const std::filesystem::path& devFolder,
                                                 const std::filesystem::path& netFolder) {
    std::map<int, DeviceChoice> choices;
    for (const int type : {kSerialConnection, kSlcanConnection}) {
        const auto port = ReadAdapterDevice(settingsFolder, type);
        choices[type] = {SerialPortChoices(devFolder, port), port};
    }
    const auto interface = ReadAdapterDevice(settingsFolder, kSocketCanConnection);
    std::vector<std::string> interfaces = sockcan::CanInterfaces(netFolder);
    // A configured interface that is absent now is appended, so it stays selectable.
    if (interface && std::find(interfaces.begin(), interfaces.end(), *interface) == interfaces.end())
        interfaces.push_back(*interface);
    choices[kSocketCanConnection] = {std::move(interfaces), interface};
    return choices;
}

}  // namespace tessaline
