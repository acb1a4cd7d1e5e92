#include "slcan_driver.h"

#include <algorithm>

namespace slcan {

std::size_t SlcanProtocol::Encode(const CanFrame& frame, std::uint8_t (&out)[ucan::PacketWriter::kMaxWrite]) const {
    static_assert(kMaxEncodedFrame <= ucan::PacketWriter::kMaxWrite);
    std::uint8_t line[kMaxEncodedFrame];
    const std::size_t count = EncodeFrame(frame, line);
    std::copy_n(line, count, out);
    return count;
}

void SlcanProtocol::Feed(const std::uint8_t* bytes, std::size_t count, ucan::ReceivedFrames& frames) {
    // Replies to the open sequence and to sent frames need no answer: the
    // decoder counts what it skipped, and only frames go on.
    for (std::size_t i = 0; i < count; ++i) {
        if (decoder_.Feed(bytes[i]) == Reply::Frame) frames.Deliver(decoder_.Frame());
    }
}

ucan::SerialLinkDriver& Driver() {
    static SlcanProtocol protocol;
    static ucan::SerialLinkDriver driver(protocol);
    return driver;
}

}  // namespace slcan
