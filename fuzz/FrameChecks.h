// What every decoded frame must be, whichever adapter protocol the bytes came in:
// the fuzz targets abort on the first frame that breaks it.
#pragma once

#include <cstdlib>

#include "ucan.h"

namespace fuzz {

inline void Check(bool condition) {
    if (!condition) std::abort();
}

// An extended data or remote frame of at most 8 bytes, no other format bits.
inline void CheckFrameShape(const CanFrame& frame) {
    Check(frame.Dlc <= 8);
    Check((frame.FrameFormat & ~(UCAN_FORMAT_EXTENDED | UCAN_FORMAT_REMOTE)) == 0);
    Check((frame.FrameFormat & UCAN_FORMAT_EXTENDED) != 0);
}

}  // namespace fuzz
