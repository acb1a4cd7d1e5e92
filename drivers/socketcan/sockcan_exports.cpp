// The Ucan entry points of libsockcan.so: exactly the common ones.
#include "sockcan_driver.h"

namespace {

using sockcan::Driver;

}  // namespace

#include "common_entry_points.h"
