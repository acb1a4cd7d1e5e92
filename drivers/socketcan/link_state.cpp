/*
 * Decodes a CAN interface's controller state from an rtnetlink link message and fetches that
 * message from the kernel. ReadInterfaceState sends one RTM_GETLINK request for the interface
 * index and hands the reply to StateOfLinkMessage. That function walks nested attributes with
 * FindAttribute: the link info, then its kind, which must be "can", then its data, then the CAN
 * state. FromCanState maps that state to BusState.
 */
#include "link_state.h"

#include <linux/can/netlink.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

namespace sockcan {

namespace {

// One attribute in a run of netlink attributes, read by copying: the bytes of a
// message carry no alignment promise.
struct Attribute {
    std::uint16_t type;
    const std::uint8_t* payload;
    std::size_t size;
};

// Returns the first attribute whose type matches once the nested and byte-order flags are masked
// off. A length shorter than a header, or reaching past the run, stops the walk.
std::optional<Attribute> FindAttribute(const std::uint8_t* run, std::size_t size, std::uint16_t wanted) {
    while (size >= sizeof(rtattr)) {
        rtattr header{};
        std::memcpy(&header, run, sizeof header);
        if (header.rta_len < sizeof header || header.rta_len > size) return std::nullopt;
        const std::uint16_t type = header.rta_type & NLA_TYPE_MASK;
        if (type == wanted) return Attribute{type, run + RTA_LENGTH(0), header.rta_len - RTA_LENGTH(0)};
        const std::size_t step = RTA_ALIGN(header.rta_len);
        // A step that reaches the end of the run means no further attribute follows.
        if (step >= size) return std::nullopt;
        run += step;
        size -= step;
    }
    return std::nullopt;
}

BusState FromCanState(std::uint32_t state) {
    switch (state) {
        case CAN_STATE_ERROR_WARNING: return BusState::Warning;
        case CAN_STATE_ERROR_PASSIVE: return BusState::Passive;
        case CAN_STATE_BUS_OFF:
        case CAN_STATE_STOPPED:
        case CAN_STATE_SLEEPING: return BusState::BusOff;
        // Any other value, error-active included, counts as active.
        default: return BusState::Active;
    }
}

}  // namespace

std::optional<BusState> StateOfLinkMessage(const std::uint8_t* message, std::size_t size) {
    nlmsghdr header{};
    // The size is checked before the header is copied, so the message must hold both the header
    // and the ifinfomsg.
    if (size < NLMSG_LENGTH(sizeof(ifinfomsg))) return std::nullopt;
    std::memcpy(&header, message, sizeof header);
    if (header.nlmsg_type != RTM_NEWLINK || header.nlmsg_len > size || header.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
        return std::nullopt;
    const std::size_t attributesAt = NLMSG_LENGTH(sizeof(ifinfomsg));
    const auto linkInfo = FindAttribute(message + attributesAt, header.nlmsg_len - attributesAt, IFLA_LINKINFO);
    if (!linkInfo) return std::nullopt;
    // The data attributes' numbers mean other things for other kinds of link.
    const auto kind = FindAttribute(linkInfo->payload, linkInfo->size, IFLA_INFO_KIND);
    constexpr char kCanKind[] = "can";
    // The comparison includes the terminating NUL, so a longer kind that begins with "can" does
    // not match.
    if (!kind || kind->size < sizeof kCanKind || std::memcmp(kind->payload, kCanKind, sizeof kCanKind) != 0)
        return std::nullopt;
    const auto data = FindAttribute(linkInfo->payload, linkInfo->size, IFLA_INFO_DATA);
    if (!data) return std::nullopt;
    const auto state = FindAttribute(data->payload, data->size, IFLA_CAN_STATE);
    // A state payload shorter than four bytes counts as no state.
    if (!state || state->size < sizeof(std::uint32_t)) return std::nullopt;
    std::uint32_t value = 0;
    std::memcpy(&value, state->payload, sizeof value);
    return FromCanState(value);
}

std::optional<BusState> ReadInterfaceState(const std::string& interfaceName) {
    const unsigned index = if_nametoindex(interfaceName.c_str());
    if (index == 0) return std::nullopt;
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return std::nullopt;
    // The kernel answers at once; the bound only keeps a refused request from hanging.
    const timeval bound{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    struct {
        nlmsghdr header;
        ifinfomsg link;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    // Only the request flag is set, not a dump, so the kernel answers with the single link message
    // for this index.
    request.header.nlmsg_seq = 1;
    request.link.ifi_family = AF_UNSPEC;
    request.link.ifi_index = static_cast<int>(index);
    std::optional<BusState> state;
    alignas(nlmsghdr) std::uint8_t answer[16384];
    if (send(fd, &request, request.header.nlmsg_len, 0) == static_cast<ssize_t>(request.header.nlmsg_len)) {
        const ssize_t size = recv(fd, answer, sizeof answer, 0);
        // Only the first reply is read; a failed send or recv, the one-second timeout included,
        // leaves no state.
        if (size > 0) state = StateOfLinkMessage(answer, static_cast<std::size_t>(size));
    }
    close(fd);
    return state;
}

}  // namespace sockcan
