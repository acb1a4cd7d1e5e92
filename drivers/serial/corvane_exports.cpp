// The Ucan entry points of libcorvane.so: exactly the common ones.
#include "corvane_driver.h"

namespace {

using corvane::Driver;

}  // namespace

#include "common_entry_points.h"
