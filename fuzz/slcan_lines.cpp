// Feeds arbitrary bytes to the slcan line decoder and checks what it hands on:
// every frame is extended with at most 8 data bytes and 29 identifier bits, and
// its own line decodes back to the same frame; the decoder's count agrees.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "FrameChecks.h"
#include "slcan_codec.h"

namespace {

using fuzz::Check;

void CheckFrame(const CanFrame& frame) {
    fuzz::CheckFrameShape(frame);
    Check(frame.Id <= 0x1FFFFFFFu);

    std::uint8_t line[slcan::kMaxEncodedFrame];
    const std::size_t count = slcan::EncodeFrame(frame, line);
    Check(count >= 11 && line[count - 1] == slcan::kCarriageReturn);
    CanFrame again{};
    Check(slcan::ParseLine(std::string_view(reinterpret_cast<const char*>(line), count - 1), again) ==
          slcan::Reply::Frame);
    Check(again.Id == frame.Id && again.FrameFormat == frame.FrameFormat && again.Dlc == frame.Dlc);
    const bool remote = (frame.FrameFormat & UCAN_FORMAT_REMOTE) != 0;
    Check(remote || std::memcmp(again.Data, frame.Data, frame.Dlc) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    slcan::LineDecoder decoder;
    std::uint64_t frames = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto reply = decoder.Feed(data[i]);
        if (reply != slcan::Reply::Frame) continue;
        ++frames;
        CheckFrame(decoder.Frame());
    }
    Check(decoder.Tally().frames == frames);
    return 0;
}
