// The pieces of the core that the scan and load procedure works on, owned by a
// test so that it can look at each of them; what the Workbench owns in the program.
#pragma once

#include <chrono>
#include <string>

#include "app/Clock.h"
#include "app/ErrItemType.h"
#include "app/MenuItemType.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/ReceiveDispatch.h"
#include "app/buslink/TransferBuffer.h"
#include "app/menus/DeviceTable.h"
#include "app/menus/MenuCapture.h"

namespace tessaline::testing {

struct CaptureRig {
    CaptureRig(UserPort& user, std::string driverDirectory, Clock& clock = SystemClock())
        : dispatch(user), link(user, dispatch, std::move(driverDirectory), clock), clock_(clock), user_(user) {}
    ~CaptureRig() {
        dispatch.DetachFilter();
        link.DisconnectBus();
    }

    MenuCapture::Shared Shared() {
        return {user_, {link, dispatch, buffer, clock_}, devices, items, errors, [this] { dispatch.DetachFilter(); }};
    }

    // Ticks while capture loads, each time the running download has ended.
    static void RunLoad(MenuCapture& capture, int maxTicks = 100) {
        for (int tick = 0; capture.CurrentPhase() == MenuCapture::Phase::Loading && tick < maxTicks; ++tick) {
            capture.WaitForDownload(std::chrono::seconds(20));
            capture.Tick();
        }
    }

    ReceiveDispatch dispatch;
    TransferBuffer buffer;
    DeviceTable devices;
    ItemList items;
    ErrorItemList errors;
    BusLink link;

private:
    Clock& clock_;
    UserPort& user_;
};

}  // namespace tessaline::testing
