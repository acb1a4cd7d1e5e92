#include "app/tools/FrameMonitorLine.h"

#include <algorithm>
#include <cstdio>

#include "app/buslink/FrameId.h"
#include "app/menus/DeviceText.h"

namespace tessaline {

namespace {

constexpr std::size_t kDataBytes = 8;
constexpr const char* kControlByte = "\xCB\x99";  // U+02D9 DOT ABOVE

std::string Characters(const CanFrame& frame, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t byte = frame.Data[i];
        text += byte < 0x20 ? std::string(kControlByte) : TextFromDevice(std::span(&frame.Data[i], 1));
    }
    return text;
}

}  // namespace

std::string FrameMonitorLine(const CanFrame& frame, FrameDirection direction) {
    const char* arrow = direction == FrameDirection::Sent ? "<-" : (FrameDest(frame) == kPcNode ? "->" : "<>");
    static constexpr char kPriority[] = {'T', 'H', 'M', 'L'};
    const std::uint8_t flags = FrameFlags(frame);
    const char letters[5] = {(flags & fl::W) ? 'W' : '-', (flags & fl::R) ? 'R' : '-', (flags & fl::N) ? 'N' : '-',
                             (flags & fl::Q) ? 'Q' : '-', '\0'};
    const std::size_t count = std::min<std::size_t>(frame.Dlc, kDataBytes);

    char line[64];
    std::snprintf(line, sizeof line, "%s %c %02X %02X %02X %s %c %d|", arrow, kPriority[(frame.Id >> 27) & 0x3],
                  FrameDest(frame), FrameSource(frame), FrameReg(frame), letters,
                  (frame.FrameFormat & UCAN_FORMAT_REMOTE) ? 'R' : '-', static_cast<int>(frame.Dlc));
    std::string text = line;
    for (std::size_t i = 0; i < kDataBytes; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", frame.Data[i]);
        text += i < count ? hex : "   ";
    }
    return text + " |" + Characters(frame, count);
}

}  // namespace tessaline
