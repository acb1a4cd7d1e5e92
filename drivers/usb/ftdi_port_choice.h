// Which FTDI port UcanInitHardware opens: libftdi1 and the real adapter, unless
// the environment variable HALVEND_SERIAL_LINE names a serial line, such as the
// virtual bench's pseudo-terminal, to stand in for the adapter. Only a variable
// set on purpose selects the line, so a machine with an adapter never ends up on
// it by accident.
#pragma once

#include <memory>

#include "ftdi_port.h"

namespace halvend {

inline constexpr char kSerialLineVariable[] = "HALVEND_SERIAL_LINE";

std::unique_ptr<FtdiPort> MakeFtdiPort();

}  // namespace halvend
