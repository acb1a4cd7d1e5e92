// A port that takes only part of a packet must not leave the adapter to complete
// it with the next one: the adapter side here is the packet decoder itself.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "frame_literal.h"
#include "packet_writer.h"

namespace tessaline::testing {
namespace {

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// Takes at most limits[i] bytes on its i-th write (all once the list runs out) and
// keeps what it took, as the adapter receives it.
struct PartialPort {
    explicit PartialPort(std::vector<std::size_t> writeLimits = {}) : limits(std::move(writeLimits)) {}

    std::vector<std::size_t> limits;
    std::size_t calls = 0;
    Bytes taken;

    std::size_t Write(const std::uint8_t* bytes, std::size_t count) {
        const std::size_t limit = calls < limits.size() ? limits[calls] : kAll;
        ++calls;
        const std::size_t n = std::min(count, limit);
        taken.insert(taken.end(), bytes, bytes + n);
        return n;
    }
};

// Frames whose cuts land in every state of the decoder, escapes included.
const CanFrame kFrames[] = {
    MakeFrame(0x18AABF02, 0x80, 8, {0xC0, 0xDB, 0xC0, 0xDB, 0xC0, 0xDB, 0xC0, 0xDB}),
    MakeFrame(0x18AABF02, 0xC0, 0),
    MakeFrame(0x1B6C3F5B, 0x80, 1, {0xDB}),
    MakeFrame(0x1C000000, 0x80, 3, {1, 2, 3}),
};

// What the adapter decodes when the byte strings are written in turn to a port
// that takes at most limits[i] bytes of the i-th write.
std::vector<Bytes> Delivered(const std::vector<std::size_t>& limits, const std::vector<Bytes>& writes) {
    PartialPort port(limits);
    ucan::PacketWriter writer;
    for (const Bytes& wire : writes) {
        writer.Write(wire.data(), wire.size(), [&](const std::uint8_t* b, std::size_t n) { return port.Write(b, n); });
    }
    return DecodedPackets(port.taken);
}

TEST(PacketWriter, AWholeWriteGoesOutUnchanged) {
    PartialPort port;
    ucan::PacketWriter writer;
    Bytes expected;
    for (const CanFrame& frame : kFrames) {
        const Bytes wire = Encoded(frame);
        expected.insert(expected.end(), wire.begin(), wire.end());
        writer.Write(wire.data(), wire.size(), [&](const std::uint8_t* b, std::size_t n) { return port.Write(b, n); });
    }
    EXPECT_EQ(port.taken, expected) << "no filler without a cut";
}

TEST(PacketWriter, ThePacketAfterACutArrivesWholeAndTheCutOneNever) {
    for (const CanFrame& cutFrame : kFrames) {
        const std::size_t size = Encoded(cutFrame).size();
        for (std::size_t cut = 1; cut < size; ++cut) {
            EXPECT_EQ(Delivered({cut}, {Encoded(cutFrame), Encoded(kFrames[3]), Encoded(kFrames[0])}),
                      (std::vector<Bytes>{Unstuffed(kFrames[3]), Unstuffed(kFrames[0])}))
                << "cut after " << cut << " of " << size << " bytes";
        }
    }
    // The close sequence cut after its escape leaves the decoder waiting for the
    // escaped byte with an empty buffer: the deepest state the filler must clear.
    const Bytes close(std::begin(ucan::kCloseSequence), std::end(ucan::kCloseSequence));
    EXPECT_EQ(Delivered({2}, {close, Encoded(kFrames[3])}), std::vector<Bytes>{Unstuffed(kFrames[3])});
}

TEST(PacketWriter, AStallThatOutlastsSeveralWritesStillEndsWithWholePackets) {
    const std::size_t filler = ucan::PacketWriter::kFillerBytes;
    const struct {
        const char* name;
        std::vector<std::size_t> limits;
        std::vector<std::size_t> delivered;  // indexes into kFrames
    } cases[] = {
        {"nothing taken at all: the packet is lost, nothing is cut", {0}, {1, 2, 3}},
        {"cut, then nothing taken", {5, 0}, {2, 3}},
        {"cut, then part of the filler", {5, filler - 3}, {2, 3}},
        {"cut, then the filler but nothing of the packet", {5, filler}, {2, 3}},
        {"cut, then the filler and part of the packet", {5, filler + 2}, {2, 3}},
        {"cut twice, then whole", {5, filler + 2, kAll}, {2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<Bytes> expected;
        for (std::size_t i : c.delivered) expected.push_back(Unstuffed(kFrames[i]));
        std::vector<Bytes> writes;
        for (const CanFrame& frame : kFrames) writes.push_back(Encoded(frame));
        EXPECT_EQ(Delivered(c.limits, writes), expected) << c.name;
    }
}

}  // namespace
}  // namespace tessaline::testing
