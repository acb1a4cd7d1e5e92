/*
 * Turns a menu record into bus frames for its register: listen requests, stop requests and writes,
 * each sent from kPcNode at kWorkbenchPriority to the item's device and register. Listening is
 * counted in the item's requestCount byte. CountListener adds one and StopListening takes one
 * away, and only the step from 1 to 0 sends the stop frame. Group headers are never counted or
 * written.
 */
#include "app/menus/RegisterAccess.h"

#include "app/buslink/FrameId.h"
#include "app/menus/ValueCodec.h"

namespace tessaline {

namespace {

constexpr std::uint8_t kNoDevice = 255;

}  // namespace

std::optional<ListenRequest> CountListener(MenuItemType& item) {
    if (item.IsGroupHeader()) return std::nullopt;
    // Counted before the device check, so device 255 items are counted too and a later
    // StopListening still pairs with this call.
    item.requestCount.fetch_add(1);  // a byte: counts modulo 256
    if (item.deviceId == kNoDevice) return std::nullopt;
    return ListenRequest{item.deviceId, item.regId};
}

void SendListenRequest(BusLink& link, const ListenRequest& request) {
    link.SendFrame(kWorkbenchPriority, request.device, kPcNode, request.reg, fl::Rtr | fl::R);
}

void StartListening(BusLink& link, MenuItemType& item) {
    if (const auto request = CountListener(item)) SendListenRequest(link, *request);
}

void StopListening(BusLink& link, MenuItemType* item) {
    if (item == nullptr || item->IsGroupHeader()) return;
    // The GUI thread and the watch worker both count; never take the count below 0.
    std::uint8_t count = item->requestCount.load();
    // compare_exchange_weak reloads count when it fails, including spurious failures, so the zero
    // test runs again on the fresh value.
    do {
        if (count == 0) return;
    } while (!item->requestCount.compare_exchange_weak(count, static_cast<std::uint8_t>(count - 1)));
    // count still holds the value from before the decrement, so 1 means this caller removed the
    // last listener.
    if (count == 1) link.SendFrame(kWorkbenchPriority, item->deviceId, kPcNode, item->regId, fl::Rtr);
}

void WriteItem(BusLink& link, const MenuItemType* item, bool program) {
    if (!link.BusConnected() || item == nullptr || item->IsGroupHeader()) return;
    const EncodedValue encoded = EncodeValue(*item);
    // The only difference between a program and a plain write is the added fl::N.
    const std::uint8_t flags = program ? (fl::N | fl::Q | fl::W) : (fl::Q | fl::W);
    link.SendFrame(kWorkbenchPriority, item->deviceId, kPcNode, item->regId, flags, encoded.length, encoded.bytes);
}

}  // namespace tessaline
