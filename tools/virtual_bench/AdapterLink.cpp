/*
 * Implements the two adapter protocols behind AdapterLink; MakeAdapterLink picks one from a
 * LinkProtocol, which ParseLinkProtocol reads from its name. PacketLink passes the driver's bytes
 * through a packet decoder and stuffs outgoing frames into adapter packets. SlcanLink gathers text
 * lines up to a carriage return, answers each line, and tracks whether the channel is open. Both
 * keep partial input between Read calls, so a packet or a line may arrive over several reads;
 * Reset discards it.
 */
#include "AdapterLink.h"

#include <string_view>

#include "AdapterPacket.h"
#include "adapter_codec.h"
#include "slcan_codec.h"

namespace tessaline::bench {
namespace {

// Its only state is the decoder. The replies vector is left unnamed and never filled, so this
// protocol gives the driver no answers.
class PacketLink final : public AdapterLink {
public:
    void Reset() override { decoder_.Reset(); }

    void Read(const std::uint8_t* bytes, std::size_t count, std::vector<CanFrame>& frames,
              std::vector<std::uint8_t>&) override {
        for (std::size_t i = 0; i < count; ++i) {
            // A packet that FrameFromDriverPacket turns down is still consumed below, so it is
            // dropped without a frame and without a reply.
            if (!decoder_.Feed(bytes[i])) continue;
            const auto frame = FrameFromDriverPacket(decoder_.Packet(), decoder_.Size());
            decoder_.Consume();
            if (frame) frames.push_back(*frame);
        }
    }

    void Write(const CanFrame& frame, std::vector<std::uint8_t>& out) const override {
        std::uint8_t packet[kPacketFromAdapterSize];
        std::uint8_t wire[ucan::kMaxEncodedPacket];
        // PacketForDriver fills packet and returns its size. StuffPacket then encodes those bytes
        // into wire and returns how many bytes go on the line.
        const std::size_t size = ucan::StuffPacket(packet, PacketForDriver(frame, packet), wire);
        out.insert(out.end(), wire, wire + size);
    }

private:
    ucan::PacketDecoder decoder_;
};

// An slcan adapter: "S8", "O" and "C" answered with a carriage return when they
// fit the channel's state, frames sent only while it is open and acknowledged
// with "Z", everything else refused with BEL.
class SlcanLink final : public AdapterLink {
public:
    void Reset() override {
        line_.clear();
        open_ = false;
    }

    void Read(const std::uint8_t* bytes, std::size_t count, std::vector<CanFrame>& frames,
              std::vector<std::uint8_t>& replies) override {
        for (std::size_t i = 0; i < count; ++i) {
            if (bytes[i] != slcan::kCarriageReturn) {
                // Characters past kLongestCommand are discarded, but the line is still answered at
                // its carriage return, judged only on its first 64 characters.
                if (line_.size() < kLongestCommand) line_.push_back(static_cast<char>(bytes[i]));
                continue;
            }
            Answer(line_, frames, replies);
            line_.clear();
        }
    }

    void Write(const CanFrame& frame, std::vector<std::uint8_t>& out) const override {
        // While the channel is closed no frame reaches the driver. This matches Answer, which
        // refuses frame lines until "O" has been accepted.
        if (!open_) return;
        std::uint8_t line[slcan::kMaxEncodedFrame];
        out.insert(out.end(), line, line + slcan::EncodeFrame(frame, line));
    }

private:
    static constexpr std::size_t kLongestCommand = 64;

    void Answer(std::string_view line, std::vector<CanFrame>& frames, std::vector<std::uint8_t>& replies) {
        bool done = false;
        // A bare carriage return is acknowledged with a carriage return.
        if (line.empty()) {
            done = true;
        } else if (line == "S8") {
            // The bit rate command is accepted only while the channel is closed.
            done = !open_;
        } else if (line == "O" || line == "C") {
            // "O" is accepted only while closed and "C" only while open. For "O" with open_ false,
            // false == false gives true, and open_ becomes true. A "C" while closed gives false
            // and a BEL, and the state is left unchanged.
            done = open_ == (line == "C");
            if (done) open_ = line == "O";
        } else if (line[0] == 'T' || line[0] == 'R') {
            CanFrame frame{};
            // A frame line is taken only when the channel is open and the line parses as a frame.
            // Then the frame is queued and 'Z' goes out ahead of the carriage return; in every
            // other case the line gets BEL.
            if (open_ && slcan::ParseLine(line, frame) == slcan::Reply::Frame) {
                frames.push_back(frame);
                replies.push_back('Z');
                done = true;
            }
        }
        // Each line gets exactly one closing byte, a carriage return or BEL.
        replies.push_back(done ? slcan::kCarriageReturn : slcan::kBell);
    }

    std::string line_;
    bool open_ = false;
};

}  // namespace

std::unique_ptr<AdapterLink> MakeAdapterLink(LinkProtocol protocol) {
    // Every value except Slcan, Packets included, gives the packet protocol.
    if (protocol == LinkProtocol::Slcan) return std::make_unique<SlcanLink>();
    return std::make_unique<PacketLink>();
}

// On an unknown name, protocol is left untouched and false is returned.
bool ParseLinkProtocol(const std::string& name, LinkProtocol& protocol) {
    if (name == "packets") {
        protocol = LinkProtocol::Packets;
    } else if (name == "slcan") {
        protocol = LinkProtocol::Slcan;
    } else {
        return false;
    }
    return true;
}

}  // namespace tessaline::bench
