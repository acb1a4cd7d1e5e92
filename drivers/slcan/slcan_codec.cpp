/*
 * Converts between CanFrame values and slcan text lines. EncodeFrame and ParseLine keep no state.
 * LineDecoder gathers bytes into a fixed buffer until a carriage return or BEL, parses the
 * finished line with ParseLine, keeps the last frame for Frame() and tallies each reply kind
 * through Count. Only extended frames are decoded; standard ones are recognised and counted but
 * not parsed.
 */
#include "slcan_codec.h"

#include <algorithm>

namespace slcan {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::uint32_t kIdentifierMask = 0x1FFFFFFF;
constexpr std::size_t kIdentifierDigits = 8;
constexpr std::size_t kTimeStampDigits = 4;

// Takes hex digits of either case, most significant first. Any other character gives none, and an
// empty run gives 0, which lets the optional time stamp be absent.
std::optional<std::uint32_t> HexValue(std::string_view digits) {
    std::uint32_t value = 0;
    for (const char c : digits) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value << 4 | digit;
    }
    return value;
}

// "T"/"R", identifier, Dlc, data for "T", and an optional time stamp.
Reply ParseExtendedFrame(std::string_view line, CanFrame& frame) {
    const bool remote = line[0] == 'R';
    const std::size_t dlcAt = 1 + kIdentifierDigits;
    // The line must reach past the Dlc character: "T" plus 8 identifier digits puts the Dlc at
    // index 9.
    if (line.size() <= dlcAt) return Reply::Malformed;
    const auto id = HexValue(line.substr(1, kIdentifierDigits));
    const char dlc = line[dlcAt];
    // Identifiers above 29 bits and a Dlc outside 0 to 8 are refused; "T2000000000" fails on its
    // identifier.
    if (!id || *id > kIdentifierMask || dlc < '0' || dlc > '8') return Reply::Malformed;

    CanFrame parsed{};
    parsed.Id = *id;
    parsed.FrameFormat = static_cast<std::uint8_t>(UCAN_FORMAT_EXTENDED | (remote ? UCAN_FORMAT_REMOTE : 0));
    parsed.Dlc = static_cast<std::uint8_t>(dlc - '0');
    // A remote request carries its Dlc but no data digits; a data frame with Dlc 3 expects 6.
    const std::size_t dataDigits = remote ? 0 : 2u * parsed.Dlc;
    std::string_view rest = line.substr(dlcAt + 1);
    // The rest is exactly the data, or the data plus a 4-digit time stamp: with Dlc 2, only 4 or 8
    // characters pass.
    if (rest.size() != dataDigits && rest.size() != dataDigits + kTimeStampDigits) return Reply::Malformed;
    for (std::size_t i = 0; i < dataDigits / 2; ++i) {
        const auto byte = HexValue(rest.substr(2 * i, 2));
        if (!byte) return Reply::Malformed;
        parsed.Data[i] = static_cast<std::uint8_t>(*byte);
    }
    // The adapter's own time stamp, when it was told to add one, is checked and
    // left: frames are stamped with the PC's tick count like every driver's.
    if (!HexValue(rest.substr(dataDigits))) return Reply::Malformed;
    // Frame is written only on success, so a malformed line leaves the caller's last frame
    // untouched.
    frame = parsed;
    return Reply::Frame;
}

}  // namespace

std::size_t EncodeFrame(const CanFrame& frame, std::uint8_t (&out)[kMaxEncodedFrame]) {
    const bool remote = (frame.FrameFormat & UCAN_FORMAT_REMOTE) != 0;
    // Clamping to 8 keeps the line within kMaxEncodedFrame: 1 + 8 + 1 + 16 + 1 = 27.
    const std::uint8_t dlc = std::min<std::uint8_t>(frame.Dlc, 8);
    std::size_t at = 0;
    out[at++] = remote ? 'R' : 'T';
    const std::uint32_t id = frame.Id & kIdentifierMask;
    // Shifts run from 28 down to 0 and give eight digits, so identifier 0x1CAA3F05 becomes
    // "1CAA3F05".
    for (int shift = 28; shift >= 0; shift -= 4) out[at++] = static_cast<std::uint8_t>(kHexDigits[(id >> shift) & 0xF]);
    out[at++] = static_cast<std::uint8_t>('0' + dlc);
    if (!remote) {
        for (std::size_t i = 0; i < dlc; ++i) {
            out[at++] = static_cast<std::uint8_t>(kHexDigits[frame.Data[i] >> 4]);
            out[at++] = static_cast<std::uint8_t>(kHexDigits[frame.Data[i] & 0xF]);
        }
    }
    out[at++] = kCarriageReturn;
    return at;
}

Reply ParseLine(std::string_view line, CanFrame& frame) {
    if (line.empty()) return Reply::Done;
    // Checked before the first character, so an overlong line is TooLong whatever it starts with.
    if (line.size() > LineDecoder::kMaxLine) return Reply::TooLong;
    switch (line[0]) {
        case 'T':
        case 'R': return ParseExtendedFrame(line, frame);
        case 't':
        case 'r': return Reply::Standard;
        case 'z':
        // Only a bare z or Z confirms a send; anything after it makes the line malformed.
        case 'Z': return line.size() == 1 ? Reply::Sent : Reply::Malformed;
        default: return Reply::Malformed;
    }
}

void LineDecoder::Reset() {
    length_ = 0;
    overflowed_ = false;
}

// Returns the reply unchanged, so callers count and return in one expression; Done and Sent are
// not tallied.
Reply LineDecoder::Count(Reply reply) {
    switch (reply) {
        case Reply::Frame: ++counts_.frames; break;
        case Reply::Refused: ++counts_.refused; break;
        case Reply::Standard: ++counts_.standard; break;
        case Reply::Malformed: ++counts_.malformed; break;
        case Reply::TooLong: ++counts_.tooLong; break;
        case Reply::Done:
        case Reply::Sent: break;
    }
    return reply;
}

std::optional<Reply> LineDecoder::Feed(std::uint8_t byte) {
    if (byte == '\n') return std::nullopt;  // some adapters end their lines with CR LF
    if (byte == kBell) {
        // A refusal stands alone; a half line before it never gets its end.
        if (length_ > 0 || overflowed_) Count(overflowed_ ? Reply::TooLong : Reply::Malformed);
        Reset();
        return Count(Reply::Refused);
    }
    if (byte == kCarriageReturn) {
        // An overflowed line is not parsed, since the 30 kept characters are only its beginning.
        const Reply reply = overflowed_ ? Reply::TooLong : ParseLine({line_, length_}, frame_);
        Reset();
        return Count(reply);
    }
    // Once kMaxLine characters are held, later bytes are dropped and only the flag remembers them,
    // until a carriage return or BEL resets it.
    if (length_ == kMaxLine) {
        overflowed_ = true;
    } else if (!overflowed_) {
        line_[length_++] = static_cast<char>(byte);
    }
    return std::nullopt;
}

}  // namespace slcan
