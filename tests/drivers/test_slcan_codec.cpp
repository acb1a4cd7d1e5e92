// The slcan lines: frames to the adapter, and the adapter's replies and frames
// however its output is cut up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_literal.h"
#include "slcan_codec.h"

namespace slcan {
namespace {

using tessaline::testing::Bytes;
using tessaline::testing::MakeFrame;

// Every frame in these tests is extended; a remote frame adds the remote bit.
constexpr std::uint8_t kData = UCAN_FORMAT_EXTENDED;
constexpr std::uint8_t kRemote = UCAN_FORMAT_EXTENDED | UCAN_FORMAT_REMOTE;

// The encoded line is returned including its trailing carriage return, using a fixed buffer of
// kMaxEncodedFrame bytes.
std::string Encoded(const CanFrame& frame) {
    std::uint8_t out[kMaxEncodedFrame];
    const std::size_t count = EncodeFrame(frame, out);
    return std::string(out, out + count);
}

// Dlc is ASSERTed so the data loop never runs on a wrong length. Remote frames skip the data
// check, since a remote line carries no data bytes.
void ExpectSameFrame(const CanFrame& actual, const CanFrame& expected, const std::string& where) {
    EXPECT_EQ(std::uint32_t{actual.Id}, std::uint32_t{expected.Id}) << where;
    EXPECT_EQ(actual.FrameFormat, expected.FrameFormat) << where;
    ASSERT_EQ(actual.Dlc, expected.Dlc) << where;
    const bool remote = (expected.FrameFormat & UCAN_FORMAT_REMOTE) != 0;
    for (std::size_t i = 0; !remote && i < expected.Dlc; ++i) EXPECT_EQ(actual.Data[i], expected.Data[i]) << where;
}

// A data line is T, eight hex digits of identifier, one Dlc digit, two hex digits per byte and a
// carriage return. For example, 0x18AA3F05 with {0xC0, 0x11} gives T18AA3F05 2 C011. A remote line
// keeps its Dlc, so Dlc 4 gives a 4, but it carries no data.
TEST(SlcanEncode, Lines) {
    const struct {
        CanFrame frame;
        std::string line;
    } cases[] = {
        {MakeFrame(0x18AA3F05, kData, 2, {0xC0, 0x11}), "T18AA3F052C011\r"},
        {MakeFrame(0x18AA3F05, kRemote, 0), "R18AA3F050\r"},
        {MakeFrame(0x18AA3F05, kRemote, 4, {1, 2, 3, 4}), "R18AA3F054\r"},
        {MakeFrame(0x00000000, kData, 0), "T000000000\r"},
        {MakeFrame(0x1FFFFFFF, kData, 8, {0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xFF}),
         "T1FFFFFFF8000123456789ABFF\r"},
        {MakeFrame(0xFFFFFFFF, kData, 1, {0x5A}), "T1FFFFFFF15A\r"},          // only 29 identifier bits
        {MakeFrame(0x00000001, kData, 12, {1, 2, 3, 4, 5, 6, 7, 8}), "T0000000180102030405060708\r"},  // Dlc 8 at most
        {MakeFrame(0x00000001, 0x00, 1, {7}), "T00000001107\r"},              // always sent extended
    };
    for (const auto& c : cases) EXPECT_EQ(Encoded(c.frame), c.line);
}

// Lowercase t and r lines are reported as Standard and not parsed. Lowercase hex is accepted in T
// lines. Four extra hex digits after the data are read as a time stamp and dropped. An empty line
// is Done, a lone z or Z is Sent, and 31 characters is TooLong.
TEST(SlcanDecode, Lines) {
    const struct {
        std::string line;
        Reply reply;
        CanFrame frame;
    } cases[] = {
        {"T18AA3F052C011", Reply::Frame, MakeFrame(0x18AA3F05, kData, 2, {0xC0, 0x11})},
        {"t18aa3f052c011", Reply::Standard, {}},
        {"T1fffffff8000123456789abff", Reply::Frame,
         MakeFrame(0x1FFFFFFF, kData, 8, {0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xFF})},
        {"T000000000", Reply::Frame, MakeFrame(0, kData, 0)},
        {"R18AA3F050", Reply::Frame, MakeFrame(0x18AA3F05, kRemote, 0)},
        {"R18AA3F058", Reply::Frame, MakeFrame(0x18AA3F05, kRemote, 8)},
        {"T18AA3F052C011BEEF", Reply::Frame, MakeFrame(0x18AA3F05, kData, 2, {0xC0, 0x11})},  // adapter time stamp
        {"R18AA3F0501234", Reply::Frame, MakeFrame(0x18AA3F05, kRemote, 0)},
        {"", Reply::Done, {}},
        {"z", Reply::Sent, {}},
        {"Z", Reply::Sent, {}},
        {"Zz", Reply::Malformed, {}},
        {"r1230", Reply::Standard, {}},
        {"T200000000", Reply::Malformed, {}},       // beyond 29 bits
        {"T18AA3F05", Reply::Malformed, {}},        // no Dlc
        {"T18AA3F059", Reply::Malformed, {}},       // Dlc 9
        {"T18AA3F052C0", Reply::Malformed, {}},     // a data digit short
        {"T18AA3F052C0112", Reply::Malformed, {}},  // neither data nor data and time stamp
        {"T18AA3F052C0G1", Reply::Malformed, {}},   // no hex digit
        {"T18AA3F0G2C011", Reply::Malformed, {}},
        {"T18AA3F052C011BEEG", Reply::Malformed, {}},
        {"V1013", Reply::Malformed, {}},
        {std::string(31, 'T'), Reply::TooLong, {}},
    };
    // The frame is compared only when the reply is Frame.
    for (const auto& c : cases) {
        CanFrame frame{};
        EXPECT_EQ(ParseLine(c.line, frame), c.reply) << c.line;
        if (c.reply == Reply::Frame) ExpectSameFrame(frame, c.frame, c.line);
    }
}

// 5 identifiers, 2 formats and Dlc 0 to 8 make 90 round trips, covering both ends of the 29-bit
// range.
TEST(SlcanDecode, EveryFrameComesBackAsItWasSent) {
    for (const std::uint32_t id : {0x00000000u, 0x00000001u, 0x10000000u, 0x1FFFFFFEu, 0x1FFFFFFFu}) {
        for (const std::uint8_t format : {kData, kRemote}) {
            for (std::uint8_t dlc = 0; dlc <= 8; ++dlc) {
                const CanFrame sent = MakeFrame(id, format, dlc, {0xFF, 0x00, 0x5A, 0xA5, 0x12, 0xEF, 0x80, 0x7F});
                std::string line = Encoded(sent);
                // ParseLine takes a line without its terminator, so the carriage return is checked
                // and then removed.
                ASSERT_EQ(line.back(), '\r');
                line.pop_back();
                CanFrame received{};
                ASSERT_EQ(ParseLine(line, received), Reply::Frame) << line;
                ExpectSameFrame(received, sent, line);
            }
        }
    }
}

struct Fed {
    std::vector<Reply> replies;
    std::vector<CanFrame> frames;
};

// Feed returns a reply only when a byte ends a line or is a refusal. Frame() is read at once after
// each Frame reply.
Fed FeedAll(LineDecoder& decoder, const std::string& bytes) {
    Fed fed;
    for (const char c : bytes) {
        const auto reply = decoder.Feed(static_cast<std::uint8_t>(c));
        if (!reply) continue;
        fed.replies.push_back(*reply);
        if (*reply == Reply::Frame) fed.frames.push_back(decoder.Frame());
    }
    return fed;
}

// The adapter's answers to the open sequence, a sent frame and a refused command,
// frames among them, and whatever noise a line picks up.
const std::string kStream = std::string("\r\a\r\r") + "Z\r" + "T18AA3F052C011\r" + "\a" + "garbage\r" +
                            std::string(40, '7') + "\r" + "R00000AB30\r\n" + "t1230\r" + "T1FFFFFFF0\r";

// The stream gives, in order: Done, Refused, Done, Done from the opening bytes, then Sent, Frame,
// Refused from the lone bell, Malformed for garbage, TooLong for the 40 sevens, Frame, Standard
// and Frame. The newline after the R line gives no reply.
TEST(SlcanLineDecoder, ReadsTheSameWhereverTheReadsSplitTheStream) {
    LineDecoder whole;
    const Fed expected = FeedAll(whole, kStream);
    const std::vector<Reply> replies = {Reply::Done,  Reply::Refused, Reply::Done,    Reply::Done,
                                        Reply::Sent,  Reply::Frame,   Reply::Refused, Reply::Malformed,
                                        Reply::TooLong, Reply::Frame, Reply::Standard, Reply::Frame};
    EXPECT_EQ(expected.replies, replies);
    ASSERT_EQ(expected.frames.size(), 3u);
    ExpectSameFrame(expected.frames[0], MakeFrame(0x18AA3F05, kData, 2, {0xC0, 0x11}), "first");
    ExpectSameFrame(expected.frames[1], MakeFrame(0x00000AB3, kRemote, 0), "second");
    ExpectSameFrame(expected.frames[2], MakeFrame(0x1FFFFFFF, kData, 0), "third");
    const LineDecoder::Counts counts = whole.Tally();
    EXPECT_EQ(counts.frames, 3u);
    EXPECT_EQ(counts.refused, 2u);
    EXPECT_EQ(counts.malformed, 1u);
    EXPECT_EQ(counts.tooLong, 1u);
    EXPECT_EQ(counts.standard, 1u);

    // Every cut point uses a fresh decoder fed in two parts. The joined replies must match the
    // uncut run, so state carries across reads.
    for (std::size_t cut = 1; cut < kStream.size(); ++cut) {
        LineDecoder decoder;
        Fed split = FeedAll(decoder, kStream.substr(0, cut));
        const Fed rest = FeedAll(decoder, kStream.substr(cut));
        split.replies.insert(split.replies.end(), rest.replies.begin(), rest.replies.end());
        EXPECT_EQ(split.replies, replies) << "cut at " << cut;
    }
}

// A bell in the middle of a line is reported as Refused. The half line before it is only tallied
// as malformed and produces no reply of its own.
TEST(SlcanLineDecoder, AHalfLineBeforeARefusalOrAnOverLongLineIsDroppedAndTheNextLineReadWhole) {
    LineDecoder decoder;
    Fed fed = FeedAll(decoder, "T18AA\aT18AA3F050\r");
    EXPECT_EQ(fed.replies, (std::vector<Reply>{Reply::Refused, Reply::Frame}));
    EXPECT_EQ(decoder.Tally().malformed, 1u);

    fed = FeedAll(decoder, std::string(31, 'T') + "\r" + "T18AA3F050\r");
    EXPECT_EQ(fed.replies, (std::vector<Reply>{Reply::TooLong, Reply::Frame}));
    EXPECT_EQ(decoder.Tally().tooLong, 1u);

    // Reset discards the buffered T18AA3F05, so 0\r on its own is malformed.
    fed = FeedAll(decoder, "T18AA3F05");
    decoder.Reset();
    fed = FeedAll(decoder, "0\r");
    EXPECT_EQ(fed.replies, (std::vector<Reply>{Reply::Malformed})) << "a reset forgets the half line";
}

}  // namespace
}  // namespace slcan
