/*
 * Picks the driver's port: a serial line when the variable holds a non-empty path, otherwise
 * libftdi1; an empty value counts as unset.
 */
#include "ftdi_port_choice.h"

#include <cstdlib>

#include "halvend_driver.h"
#include "libftdi_port.h"
#include "serial_line_port.h"

namespace halvend {

std::unique_ptr<FtdiPort> MakeFtdiPort() {
    const char* line = std::getenv(kSerialLineVariable);
    if (line != nullptr && *line != '\0') return std::make_unique<SerialLinePort>(line, kManufacturer);
    return std::make_unique<LibFtdiPort>();
}

}  // namespace halvend
