/*
 * Supplies the packet protocol's settings and frame encoding, and the process-wide driver built on
 * it.
 */
#include "corvane_driver.h"

#include <algorithm>

#include "corvane_settings.h"

namespace corvane {

ucan::AdapterSettings PacketProtocol::ReadSettings() const { return ReadCorvaneSettings(); }

std::size_t PacketProtocol::Encode(const CanFrame& frame, std::uint8_t (&out)[ucan::PacketWriter::kMaxWrite]) const {
    std::uint8_t wire[ucan::kMaxEncodedFrame];
    const std::size_t count = ucan::EncodeFrame(frame, wire);
    std::copy_n(wire, count, out);
    return count;
}

ucan::SerialLinkDriver& Driver() {
    // Function-local statics give one protocol and one driver per process; the protocol is built
    // first, so it is destroyed last and outlives the driver, as the driver requires.
    static PacketProtocol protocol;
    static ucan::SerialLinkDriver driver(protocol);
    return driver;
}

}  // namespace corvane
