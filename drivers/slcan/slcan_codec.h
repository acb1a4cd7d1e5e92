// The slcan ASCII protocol of the cheap serial CAN adapters: one command or frame
// a line, each ended by a carriage return. Pure functions over bytes and one small
// line decoder; no I/O, no allocation.
//
// To the adapter:
//   "S8\r" 1 Mbit/s, "O\r" open the channel, "C\r" close it
//   T1CAA3F0522C011\r  extended data frame: 8 hex digits of identifier, the Dlc, the data
//   R18AA3F050\r       extended remote request with Dlc 0
// From the adapter:
//   "\r" done, BEL (0x07) refused, "z\r"/"Z\r" frame sent, and received frames as
//   above, optionally followed by 4 hex digits of the adapter's time stamp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ucan.h"

namespace slcan {

inline constexpr std::uint8_t kCarriageReturn = '\r';
inline constexpr std::uint8_t kBell = 0x07;

// A carriage return first ends whatever half line the adapter holds, and "C"
// closes a channel that a program left open: an open channel refuses "S8".
inline constexpr std::string_view kOpenSequence = "\rC\rS8\rO\r";
inline constexpr std::string_view kCloseSequence = "C\r";

// "T", 8 digits of identifier, the Dlc, 16 digits of data and the carriage return.
inline constexpr std::size_t kMaxEncodedFrame = 27;

// The line that sends frame, carriage return included; returns its length. Only
// the 29 identifier bits are sent; a Dlc above 8 is sent as 8; bit 6 of
// FrameFormat makes a remote request, which carries no data.
std::size_t EncodeFrame(const CanFrame& frame, std::uint8_t (&out)[kMaxEncodedFrame]);

// What one line from the adapter was.
enum class Reply {
    Frame,         // an extended data or remote frame
    Done,          // an empty line: the command was carried out
    Refused,       // BEL: the command was refused
    Sent,          // "z" or "Z": a frame went out on the bus
    Standard,      // a frame with an 11-bit identifier, which this bus never carries
    Malformed,     // anything else
    TooLong,       // more characters than any reply has
};

// The meaning of one line without its carriage return; frame is filled (Time 0)
// when the line is a frame.
Reply ParseLine(std::string_view line, CanFrame& frame);

// Collects the adapter's bytes into lines, whichever way reads split them.
class LineDecoder {
public:
    // A frame line with its time stamp: "T", 8, 1, 16 and 4 characters.
    static constexpr std::size_t kMaxLine = 30;

    struct Counts {
        std::uint64_t frames = 0;
        std::uint64_t refused = 0;
        std::uint64_t standard = 0;
        std::uint64_t malformed = 0;
        std::uint64_t tooLong = 0;
    };

    // Forgets a half line; the counts stay.
    void Reset();

    // Consumes one byte; the reply it completed, if any. After Reply::Frame the
    // frame is in Frame() until the next byte.
    std::optional<Reply> Feed(std::uint8_t byte);

    const CanFrame& Frame() const { return frame_; }
    const Counts& Tally() const { return counts_; }

private:
    Reply Count(Reply reply);

    char line_[kMaxLine] = {};
    std::size_t length_ = 0;
    bool overflowed_ = false;
    CanFrame frame_{};
    Counts counts_;
};

}  // namespace slcan
