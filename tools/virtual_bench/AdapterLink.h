// How the bench's adapter speaks on its serial line: adapter packets (the serial
// and USB drivers) or slcan lines. It turns what the driver sends into frames for
// the bus and replies, and frames of the bus into bytes for the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ucan.h"

namespace tessaline::bench {

enum class LinkProtocol { Packets, Slcan };

class AdapterLink {
public:
    virtual ~AdapterLink() = default;

    // The driver opened the port anew: no half packet or line, the channel closed.
    virtual void Reset() = 0;
    // Bytes from the driver: appends the frames they carry to frames, and the
    // adapter's answers to replies.
    virtual void Read(const std::uint8_t* bytes, std::size_t count, std::vector<CanFrame>& frames,
                      std::vector<std::uint8_t>& replies) = 0;
    // Appends the bytes that carry frame to the driver; nothing while the adapter
    // passes no frames.
    virtual void Write(const CanFrame& frame, std::vector<std::uint8_t>& out) const = 0;
};

std::unique_ptr<AdapterLink> MakeAdapterLink(LinkProtocol protocol);

// "packets" or "slcan"; false for any other name.
bool ParseLinkProtocol(const std::string& name, LinkProtocol& protocol);

}  // namespace tessaline::bench
