/*
 * Sets any bit rate on a tty by rewriting its termios2 settings with BOTHER and explicit speeds.
 */
#include "custom_bit_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace ucan {

bool SetCustomBitRate(int fd, std::uint32_t rate) {
    termios2 settings{};
    if (ioctl(fd, TCGETS2, &settings) != 0) return false;
    // Both speed-code fields are cleared so that BOTHER alone selects the explicit rates.
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    settings.c_ispeed = rate;
    settings.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &settings) == 0;
}

}  // namespace ucan
