// The Ucan entry points of libslcan.so: exactly the common ones.
#include "slcan_driver.h"

namespace {

using slcan::Driver;

}  // namespace

#include "common_entry_points.h"
