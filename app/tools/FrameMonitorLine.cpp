/*
 * Renders one frame as a fixed-width monitor line. The line holds the direction arrow and the
 * priority letter, then destination, source and register in hex. Then come the four flag letters,
 * the remote-request letter and the length, followed by eight hex columns padded with blanks. Last
 * comes the data as text, built by AppendCharacters: it converts each run of bytes from 0x20 up
 * through TextFromDevice and marks every byte below 0x20 with a dot.
 */
#include "app/tools/FrameMonitorLine.h"

#include <algorithm>

#include "app/buslink/FrameId.h"
#include "app/menus/DeviceText.h"
#include "app/tools/HexDigits.h"

namespace tessaline {

namespace {

constexpr std::size_t kDataBytes = 8;
constexpr const char* kControlByte = "\xCB\x99";  // U+02D9 DOT ABOVE

// The loop runs one step past count so that the last run is flushed. For the bytes 34 12 with
// count 2: at i=0 a run of one starts; at i=1 the byte 0x12 flushes "4" and adds the dot; at i=2
// there is nothing left to flush.
void AppendCharacters(std::string& text, const CanFrame& frame, std::size_t count) {
    std::size_t run = 0;  // bytes from 0x20 up, converted together
    for (std::size_t i = 0; i <= count; ++i) {
        if (i < count && frame.Data[i] >= 0x20) {
            ++run;
            continue;
        }
        if (run > 0) text += TextFromDevice(std::span(&frame.Data[i - run], run));
        run = 0;
        if (i < count) text += kControlByte;
    }
}

}  // namespace

std::string FrameMonitorLine(const CanFrame& frame, FrameDirection direction) {
    std::string text;
    text.reserve(96);
    AppendFrameMonitorLine(text, frame, direction);
    return text;
}

void AppendFrameMonitorLine(std::string& text, const CanFrame& frame, FrameDirection direction) {
    // A received frame addressed to kPcNode gets "->", and a received frame between other nodes
    // gets "<>".
    const char* arrow = direction == FrameDirection::Sent ? "<-" : (FrameDest(frame) == kPcNode ? "->" : "<>");
    static constexpr char kPriority[] = {'T', 'H', 'M', 'L'};
    const std::uint8_t flags = FrameFlags(frame);
    const std::size_t count = std::min<std::size_t>(frame.Dlc, kDataBytes);

    text += arrow;
    text += ' ';
    // Bits 27 and 28 of the identifier pick the priority letter, from 0 for T up to 3 for L.
    text += kPriority[(frame.Id >> 27) & 0x3];
    for (const std::uint8_t field : {FrameDest(frame), FrameSource(frame), FrameReg(frame)}) {
        text += ' ';
        AppendHexDigits(text, field, 2);
    }
    text += ' ';
    text += (flags & fl::W) ? 'W' : '-';
    text += (flags & fl::R) ? 'R' : '-';
    text += (flags & fl::N) ? 'N' : '-';
    text += (flags & fl::Q) ? 'Q' : '-';
    text += ' ';
    text += (frame.FrameFormat & UCAN_FORMAT_REMOTE) ? 'R' : '-';
    text += ' ';
    // The length is printed as the frame carries it, even above 8, while the hex and text columns
    // stop at 8.
    text += std::to_string(frame.Dlc);
    text += '|';
    // Each missing byte is padded with three spaces, so the " |" column lines up on every line.
    for (std::size_t i = 0; i < kDataBytes; ++i) {
        if (i < count) {
            text += ' ';
            AppendHexDigits(text, frame.Data[i], 2);
        } else {
            text += "   ";
        }
    }
    text += " |";
    AppendCharacters(text, frame, count);
}

}  // namespace tessaline
