#include "app/tools/CandumpLine.h"

#include <algorithm>
#include <cstdio>

namespace tessaline {

std::string CandumpLine(const CanFrame& frame, std::int64_t wallMicros, std::string_view interfaceName) {
    const bool extended = (frame.FrameFormat & UCAN_FORMAT_EXTENDED) != 0;
    const bool remote = (frame.FrameFormat & UCAN_FORMAT_REMOTE) != 0;
    char head[64];
    std::snprintf(head, sizeof head, "(%lld.%06lld) ", static_cast<long long>(wallMicros / 1000000),
                  static_cast<long long>(wallMicros % 1000000));
    std::string line = head;
    line += interfaceName;
    char id[16];
    if (extended) std::snprintf(id, sizeof id, " %08X#", static_cast<unsigned>(frame.Id & 0x1FFFFFFFu));
    else std::snprintf(id, sizeof id, " %03X#", static_cast<unsigned>(frame.Id & 0x7FFu));
    line += id;
    if (remote) return line + 'R';
    const int count = std::min<int>(frame.Dlc, 8);
    for (int i = 0; i < count; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", frame.Data[i]);
        line += byte;
    }
    return line;
}

}  // namespace tessaline
