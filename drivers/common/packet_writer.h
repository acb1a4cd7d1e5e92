// Hands adapter packets to a port that may take only part of one: a write that
// stalls gives up the rest of its bytes, and the adapter's decoder is then left
// inside a packet with no closing END. Left alone, it would complete that packet
// with the start of the next one and put a damaged frame on the bus. So the next
// write first sends filler: bytes that are neither END nor ESC, enough to carry
// the decoder past its 16-byte buffer from any state, where it drops the packet
// and hunts for the next END. A line protocol gives its own filler: whatever makes
// its adapter drop a cut line.
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>

#include "adapter_codec.h"

namespace ucan {

class PacketWriter {
public:
    // One byte may go to a pending escape, then the buffer must overflow.
    static constexpr std::size_t kFillerBytes = PacketDecoder::kBufferSize + 1;
    static constexpr std::uint8_t kFiller = 0x00;
    // The longest write, filler apart.
    static constexpr std::size_t kMaxWrite = 32;

    // The filler of adapter packets.
    static constexpr std::array<std::uint8_t, kFillerBytes> kPacketFiller = [] {
        std::array<std::uint8_t, kFillerBytes> filler{};
        filler.fill(kFiller);
        return filler;
    }();

    PacketWriter() : filler_(kPacketFiller) {}
    // filler: at most kFillerBytes; it must outlive the writer.
    explicit PacketWriter(std::span<const std::uint8_t> filler) : filler_(filler) { assert(filler.size() <= kFillerBytes); }

    // Writes count bytes (at most kMaxWrite) through portWrite, a callable
    // (const std::uint8_t*, std::size_t) -> std::size_t that returns how many
    // bytes the port took. Not thread-safe: the caller serialises its writes.
    template <typename PortWrite>
    void Write(const std::uint8_t* bytes, std::size_t count, PortWrite&& portWrite) {
        assert(count <= kMaxWrite);
        // Filler and packet leave in one write, so a stalled port costs one wait.
        std::array<std::uint8_t, kFillerBytes + kMaxWrite> out;
        const std::size_t filler = cutPacketOut_ ? filler_.size() : 0;
        std::copy_n(filler_.begin(), filler, out.begin());
        std::copy_n(bytes, count, out.begin() + static_cast<std::ptrdiff_t>(filler));
        const std::size_t taken = portWrite(out.data(), filler + count);
        const bool fillerCut = filler > 0 && taken < filler;
        const bool packetCut = taken > filler && taken < filler + count;
        cutPacketOut_ = fillerCut || packetCut;
    }

private:
    static_assert(kMaxEncodedFrame <= kMaxWrite);
    std::span<const std::uint8_t> filler_;
    bool cutPacketOut_ = false;
};

}  // namespace ucan
