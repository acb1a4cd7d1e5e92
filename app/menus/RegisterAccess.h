// Listening to, reading and writing one register through its menu record.
#pragma once

#include <cstdint>
#include <optional>

#include "app/MenuItemType.h"
#include "app/buslink/BusLink.h"

namespace tessaline {

// Counts one more party listening to item and asks the device to send its value
// whenever it changes (not for a group header; nothing is sent for device 255).
void StartListening(BusLink& link, MenuItemType& item);

// StartListening in two steps, for a caller that counts under a lock and sends
// after letting it go: the request to send, if any, once counted.
struct ListenRequest {
    std::uint8_t device;
    std::uint8_t reg;
};
std::optional<ListenRequest> CountListener(MenuItemType& item);
void SendListenRequest(BusLink& link, const ListenRequest& request);

// Takes one listening party back; the last one asks the device to stop.
// Nothing without an item, for a group header, or when nobody listens.
void StopListening(BusLink& link, MenuItemType* item);

// Sends the item's value to its register; program also keeps it in the device's
// nonvolatile memory. Nothing while disconnected, without an item or for a group header.
void WriteItem(BusLink& link, const MenuItemType* item, bool program);

}  // namespace tessaline
