/*
 * Opens a non-blocking raw CAN socket and returns it bound to the named interface only when every
 * setup step succeeds; otherwise it closes the socket and returns -1.
 */
#include "raw_can_socket.h"

#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "socket_frames.h"

namespace sockcan {

int OpenRawCanSocket(const std::string& interfaceName) {
    ifreq request{};
    // The name must fit ifr_name with room for its terminating NUL, which the zeroed request
    // supplies.
    if (interfaceName.empty() || interfaceName.size() >= sizeof request.ifr_name) return -1;
    const int fd = socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, CAN_RAW);
    if (fd < 0) return -1;
    std::memcpy(request.ifr_name, interfaceName.c_str(), interfaceName.size());
    sockaddr_can address{};
    address.can_family = AF_CAN;
    const can_filter filter = ExtendedFrameFilter();
    const can_err_mask_t errors = kStateErrors;
    // A link that is down would take the frames and never send them.
    const bool ready = ioctl(fd, SIOCGIFINDEX, &request) == 0 && (address.can_ifindex = request.ifr_ifindex) > 0 &&
                       ioctl(fd, SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_UP) != 0 &&
                       setsockopt(fd, SOL_CAN_RAW, CAN_RAW_FILTER, &filter, sizeof filter) == 0 &&
                       setsockopt(fd, SOL_CAN_RAW, CAN_RAW_ERR_FILTER, &errors, sizeof errors) == 0 &&
                       bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // The chain stops at the first failed step, so the socket is bound only after the index
    // lookup, the up check and both filters succeeded, in that order.
    if (ready) return fd;
    close(fd);
    return -1;
}

}  // namespace sockcan
