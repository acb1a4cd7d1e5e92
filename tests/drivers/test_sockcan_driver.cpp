// The SocketCAN driver over a socket pair standing in for the interface's raw
// socket: frames both ways, the extended-frame filter, the status word from the
// controller's error frames, and an interface that is missing or down.
#include <gtest/gtest.h>
#include <linux/can/error.h>
#include <linux/can/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <optional>

#include "can_interfaces.h"
#include "link_state.h"
#include "corvane_ini_file.h"
#include "event_log.h"
#include "frame_literal.h"
#include "sockcan_driver.h"
#include "TempWorkDir.h"

namespace sockcan {
namespace {

using namespace std::chrono_literals;
using tessaline::testing::EventLog;
using tessaline::testing::MakeFrame;
using tessaline::testing::TempWorkDir;

// The only interface name the fixture's opener answers with a socket. Every other name gets -1, so
// the driver sees it as an interface that cannot be opened.
constexpr const char* kInterface = "vcan7";

// Lays a frame out as the kernel's can_frame. The id carries the flag bits (CAN_EFF_FLAG,
// CAN_RTR_FLAG, CAN_ERR_FLAG) above the identifier. Bytes past the given data stay zero because
// the frame is value-initialised. data may hold at most 8 bytes, the size of can_frame's data
// array.
can_frame SocketFrame(canid_t id, std::uint8_t len, std::initializer_list<std::uint8_t> data = {}) {
    can_frame frame{};
    frame.can_id = id;
    frame.len = len;
    std::copy(data.begin(), data.end(), frame.data);
    return frame;
}

// An error frame as the kernel reports one: CAN_ERR_FLAG plus the error classes in the id, length
// CAN_ERR_DLC, and the controller's detail bits in data[1]. For example, CAN_ERR_CRTL with
// CAN_ERR_CRTL_TX_PASSIVE moves StateAfter to Passive, as the cases below show.
can_frame ErrorFrame(canid_t classes, std::uint8_t controller = 0) {
    can_frame frame = SocketFrame(CAN_ERR_FLAG | classes, CAN_ERR_DLC);
    frame.data[1] = controller;
    return frame;
}

// The device's end of the pair; the driver gets the other end when it opens
// kInterface, and nothing for any other name.
class SocketPairTest : public ::testing::Test {
protected:
    // The driver gets two callbacks: one opens an interface by name, the other reports the
    // controller state the kernel keeps for it. Both capture this, and driver is the last member,
    // so everything they use is built before it and destroyed after it.
    SocketPairTest()
        : driver(
              [this](const std::string& name) {
                  opened.push_back(name);
                  // Every requested name is recorded in opened. std::exchange hands driverEnd over
                  // once and leaves -1 behind, so TearDown never closes a descriptor the driver
                  // now owns, and a second open of kInterface gets -1.
                  return name == kInterface ? std::exchange(driverEnd, -1) : -1;
              },
              [this](const std::string& name) { return name == kInterface ? stateAtConnect : std::nullopt; }) {}

    void SetUp() override {
        EventLog::Instance().Reset();
        int ends[2];
        // SOCK_SEQPACKET keeps each write a separate message, so one can_frame written is one
        // read. A peer that has closed reads as 0 bytes. Non-blocking means a read on device fails
        // at once if the driver sent nothing, instead of hanging the test.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends), 0);
        driverEnd = ends[0];
        device = ends[1];
        // The driver takes the interface name from SOCKCAN.INI. Without that file it asks for
        // can0, as AMissingInterfaceIsNoConnection shows.
        ASSERT_TRUE(corvane::WriteAdapterIni(dir.path() / "SOCKCAN.INI", "interface", kInterface));
    }
    // Tests that already shut the driver down reach this second DeinitHardware, so it must be
    // harmless when repeated. driverEnd is closed here only if the driver never took it.
    void TearDown() override {
        driver.DeinitHardware();
        if (driverEnd >= 0) close(driverEnd);
        close(device);
    }

    // Order matters: InitCan without a successful InitHardware returns UCAN_ERR_NOT_INITIALIZED.
    // EventLog::Callback collects the driver's receive and status events, which the tests wait on.
    void Start() {
        ASSERT_EQ(driver.InitHardware(&EventLog::Callback), UCAN_OK);
        ASSERT_EQ(driver.InitCan(), UCAN_OK);
    }
    // As with any ASSERT in a void function, a failed write ends this helper, not the calling
    // test.
    void DeviceSends(const can_frame& frame) const {
        ASSERT_EQ(write(device, &frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
    }
    // EXPECT rather than ASSERT because the helper returns a value. On a failed read the zeroed
    // frame comes back.
    can_frame DeviceReceives() const {
        can_frame frame{};
        EXPECT_EQ(read(device, &frame, sizeof frame), static_cast<ssize_t>(sizeof frame));
        return frame;
    }

    TempWorkDir dir;
    int driverEnd = -1;
    int device = -1;
    std::vector<std::string> opened;
    // What the state callback reports for kInterface. When it is empty, as for a virtual
    // interface, the status stays 0 until an error frame says otherwise.
    std::optional<BusState> stateAtConnect;
    SocketCanDriver driver;
};

TEST_F(SocketPairTest, FramesGoBothWaysAndOnlyExtendedOnesAreQueued) {
    Start();
    EXPECT_EQ(opened, std::vector<std::string>{kInterface});

    DeviceSends(SocketFrame(0x18AA3F05 | CAN_EFF_FLAG, 2, {0xC0, 0x11}));
    DeviceSends(SocketFrame(0x123, 1, {0x77}));  // an 11-bit frame: not this bus's
    DeviceSends(SocketFrame(0x1FFFFFFF | CAN_EFF_FLAG | CAN_RTR_FLAG, 8));
    // Two events for three frames: only the two extended frames raise UCAN_EVENT_RECEIVE, since
    // the 11-bit one is dropped before queueing.
    ASSERT_TRUE(EventLog::Instance().WaitForCount(2));

    CanFrame frame{};
    ASSERT_EQ(driver.ReadCanMsg(&frame), UCAN_OK);
    // The identifier comes back without CAN_EFF_FLAG.
    EXPECT_EQ(std::uint32_t{frame.Id}, 0x18AA3F05u);
    EXPECT_EQ(frame.FrameFormat, UCAN_FORMAT_EXTENDED);
    EXPECT_EQ(frame.Dlc, 2);
    EXPECT_EQ(frame.Data[0], 0xC0);
    EXPECT_EQ(frame.Data[1], 0x11);
    ASSERT_EQ(driver.ReadCanMsg(&frame), UCAN_OK);
    EXPECT_EQ(std::uint32_t{frame.Id}, 0x1FFFFFFFu);
    // CAN_RTR_FLAG maps to UCAN_FORMAT_REMOTE, added to UCAN_FORMAT_EXTENDED.
    EXPECT_EQ(frame.FrameFormat, UCAN_FORMAT_EXTENDED | UCAN_FORMAT_REMOTE);
    EXPECT_EQ(frame.Dlc, 8);
    EXPECT_EQ(driver.ReadCanMsg(&frame), UCAN_WARN_NO_DATA) << "the 11-bit frame was not queued";
    for (const auto& event : EventLog::Instance().Events()) EXPECT_EQ(event.event, UCAN_EVENT_RECEIVE);

    CanFrame data = MakeFrame(0x0CBF3F09, UCAN_FORMAT_EXTENDED, 3, {0x01, 0xAB, 0xFF});
    // This id has bits above the 29-bit identifier. The check below expects them cut off:
    // 0xFCBF3F09 & 0x1FFFFFFF = 0x1CBF3F09.
    CanFrame remote = MakeFrame(0xFCBF3F09, UCAN_FORMAT_EXTENDED | UCAN_FORMAT_REMOTE, 2, {0x55, 0x55});
    EXPECT_EQ(driver.WriteCanMsg(&data), UCAN_OK);
    EXPECT_EQ(driver.WriteCanMsg(&remote), UCAN_OK);
    const can_frame sentData = DeviceReceives();
    EXPECT_EQ(sentData.can_id, 0x0CBF3F09u | CAN_EFF_FLAG);
    EXPECT_EQ(sentData.len, 3);
    EXPECT_EQ(sentData.data[2], 0xFF);
    const can_frame sentRemote = DeviceReceives();
    EXPECT_EQ(sentRemote.can_id, 0x1CBF3F09u | CAN_EFF_FLAG | CAN_RTR_FLAG) << "29 identifier bits, remote";
    EXPECT_EQ(sentRemote.len, 2);
    EXPECT_EQ(sentRemote.data[0], 0) << "a remote request carries no data";

    EXPECT_EQ(driver.DeinitCan(), UCAN_OK);
    EXPECT_EQ(driver.DeinitHardware(), UCAN_OK);
    can_frame none{};
    // On a seqpacket socket, a read of 0 means the peer has closed, so this shows DeinitHardware
    // closed the driver's descriptor.
    EXPECT_EQ(read(device, &none, sizeof none), 0) << "the driver closed its end";
}

TEST(ExtendedFrameFilter, PassesExtendedDataAndRemoteFramesOnly) {
    const can_filter filter = ExtendedFrameFilter();
    // Applies the kernel's filter rule: a frame passes when its id, masked, equals the filter's
    // id, masked. The four ids show the mask holds CAN_EFF_FLAG but not CAN_RTR_FLAG, since an
    // extended remote frame passes and a standard remote frame does not.
    const auto passes = [&](canid_t id) { return (id & filter.can_mask) == (filter.can_id & filter.can_mask); };
    EXPECT_TRUE(passes(0x18AA3F05 | CAN_EFF_FLAG));
    EXPECT_TRUE(passes(0x00000000 | CAN_EFF_FLAG | CAN_RTR_FLAG));
    EXPECT_FALSE(passes(0x123));
    EXPECT_FALSE(passes(0x7FF | CAN_RTR_FLAG));
}

TEST(BusState, ErrorFramesSetTheStatusBits) {
    const struct {
        can_frame frame;
        BusState before;
        BusState after;
        std::uint16_t bits;
    } cases[] = {
        {ErrorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_RX_WARNING), BusState::Active, BusState::Warning, 0x0004},
        {ErrorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_TX_PASSIVE), BusState::Warning, BusState::Passive, 0x0008},
        {ErrorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_RX_PASSIVE | CAN_ERR_CRTL_RX_WARNING), BusState::Active,
         BusState::Passive, 0x0008},
        {ErrorFrame(CAN_ERR_BUSOFF), BusState::Passive, BusState::BusOff, 0x0010},
        {ErrorFrame(CAN_ERR_RESTARTED), BusState::BusOff, BusState::Active, 0},
        {ErrorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_ACTIVE), BusState::Passive, BusState::Active, 0},
        {ErrorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_RX_OVERFLOW), BusState::Passive, BusState::Passive, 0x0008},
        {SocketFrame(0x18AA3F05 | CAN_EFF_FLAG, 0), BusState::BusOff, BusState::BusOff, 0x0010},
    };
    // Each case feeds one frame to StateAfter along with the prior state, then checks the new
    // state and its status word: Warning 0x0004, Passive 0x0008, BusOff 0x0010, Active 0.
    // RX_PASSIVE together with RX_WARNING gives Passive. RX_OVERFLOW leaves the state as it was.
    // An ordinary data frame leaves even BusOff untouched.
    for (const auto& c : cases) {
        const BusState after = StateAfter(c.frame, c.before);
        EXPECT_EQ(after, c.after) << std::hex << c.frame.can_id << " data1 " << int{c.frame.data[1]};
        EXPECT_EQ(StatusBits(after), c.bits);
    }
}

TEST_F(SocketPairTest, AStateChangeIsAnnouncedAndReadByGetStatus) {
    Start();
    // No error frame yet and no state from the connect callback, so the status word is 0.
    EXPECT_EQ(driver.Status().CanStatus, 0);
    DeviceSends(ErrorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_TX_PASSIVE));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(1));
    EXPECT_EQ(EventLog::Instance().Events()[0].event, UCAN_EVENT_STATUS);
    EXPECT_EQ(driver.Status().CanStatus, 0x0008);
    EXPECT_EQ(driver.Status().CanStatus, 0x0008) << "a state lasts until the controller reports another";

    DeviceSends(ErrorFrame(CAN_ERR_CRTL, CAN_ERR_CRTL_TX_PASSIVE));  // no change: no event
    DeviceSends(ErrorFrame(CAN_ERR_BUSOFF));
    // A count of 2 after two more frames: the repeated TX_PASSIVE raised no event, so the second
    // event is the bus-off one.
    ASSERT_TRUE(EventLog::Instance().WaitForCount(2));
    EXPECT_EQ(driver.Status().CanStatus, 0x0010);
    DeviceSends(ErrorFrame(CAN_ERR_RESTARTED));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(3));
    EXPECT_EQ(driver.Status().CanStatus, 0);
    CanFrame frame{};
    // Error frames only change the state and raise UCAN_EVENT_STATUS; none is queued for
    // ReadCanMsg.
    EXPECT_EQ(driver.ReadCanMsg(&frame), UCAN_WARN_NO_DATA) << "error frames are not queued";
}

TEST_F(SocketPairTest, TheStateTheKernelKeepsShowsBeforeAnyErrorFrame) {
    stateAtConnect = BusState::BusOff;
    Start();
    // Before any error frame arrives, the status comes from the state callback at InitCan: BusOff
    // gives 0x0010.
    EXPECT_EQ(driver.Status().CanStatus, 0x0010);
    DeviceSends(ErrorFrame(CAN_ERR_RESTARTED));
    ASSERT_TRUE(EventLog::Instance().WaitForCount(1));
    EXPECT_EQ(driver.Status().CanStatus, 0);

    ASSERT_EQ(driver.DeinitCan(), UCAN_OK);
    stateAtConnect = std::nullopt;  // a virtual interface tells none
    ASSERT_EQ(driver.InitCan(), UCAN_OK);
    // With no state reported on reconnecting, the status reads 0.
    EXPECT_EQ(driver.Status().CanStatus, 0);
}

// A link message as the kernel sends it: the header, the interface record, then
// attributes, nested where the kernel nests them.
class LinkMessage {
public:
    // Reserves zeroed room for the netlink header and the ifinfomsg: NLMSG_LENGTH(16) gives 16 +
    // 16 = 32 bytes. Attributes are appended after it, and Done writes the header over its start.
    LinkMessage() : bytes_(NLMSG_LENGTH(sizeof(ifinfomsg))) {}

    // Appends an attribute with payload; returns its offset, for Close.
    std::size_t Open(std::uint16_t type, const std::vector<std::uint8_t>& payload = {}) {
        const std::size_t at = bytes_.size();
        // RTA_LENGTH adds the 4-byte rtattr header to the payload length, without padding.
        // IFLA_IFNAME's 5 bytes give a length of 9; the resize below pads the attribute to 12.
        rtattr header{static_cast<unsigned short>(RTA_LENGTH(payload.size())), type};
        Append(&header, sizeof header);
        Append(payload.data(), payload.size());
        // RTA_ALIGN rounds up to a multiple of 4, so the next attribute starts aligned, as the
        // kernel lays them out.
        bytes_.resize(RTA_ALIGN(bytes_.size()));
        return at;
    }
    // Makes the attribute at offset hold everything appended since.
    void Close(std::size_t at) {
        // Overwrites the rtattr length field, its first two bytes, with the span from the
        // attribute's start to the current end. That span includes the children and their padding,
        // so Close must come after the last child is appended.
        const auto length = static_cast<unsigned short>(bytes_.size() - at);
        std::memcpy(bytes_.data() + at, &length, sizeof length);
    }
    std::vector<std::uint8_t> Done(std::uint16_t type = RTM_NEWLINK) {
        // The fields are length, type, flags 0, sequence 1 and port id 0. The length covers the
        // whole buffer, nested attributes included.
        nlmsghdr header{static_cast<std::uint32_t>(bytes_.size()), type, 0, 1, 0};
        std::memcpy(bytes_.data(), &header, sizeof header);
        return bytes_;
    }

private:
    void Append(const void* data, std::size_t size) {
        const auto* from = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), from, from + size);
    }
    std::vector<std::uint8_t> bytes_;
};

// Native byte order, as netlink attributes carry their integers.
std::vector<std::uint8_t> U32(std::uint32_t value) {
    std::vector<std::uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// IFLA_IFNAME and IFLA_MTU come first. Then IFLA_LINKINFO holds IFLA_INFO_KIND and IFLA_INFO_DATA,
// which holds the bit timing, IFLA_CAN_STATE (only when state is given) and the restart time. So
// the parser must find the state by following the nesting, not by its position.
std::vector<std::uint8_t> CanLinkMessage(std::optional<std::uint32_t> state, std::uint16_t type = RTM_NEWLINK,
                                         const std::vector<std::uint8_t>& kind = {'c', 'a', 'n', 0}) {
    LinkMessage message;
    message.Open(IFLA_IFNAME, {'c', 'a', 'n', '0', 0});
    message.Open(IFLA_MTU, U32(16));
    const std::size_t info = message.Open(IFLA_LINKINFO);
    message.Open(IFLA_INFO_KIND, kind);
    const std::size_t data = message.Open(IFLA_INFO_DATA);
    message.Open(IFLA_CAN_BITTIMING, std::vector<std::uint8_t>(32, 0x11));
    if (state) message.Open(IFLA_CAN_STATE, U32(*state));
    message.Open(IFLA_CAN_RESTART_MS, U32(100));
    message.Close(data);
    message.Close(info);
    return message.Done(type);
}

TEST(LinkState, TheControllerStateOfTheKernelsLinkMessage) {
    const struct {
        std::uint32_t canState;
        BusState state;
    } cases[] = {{CAN_STATE_ERROR_ACTIVE, BusState::Active},   {CAN_STATE_ERROR_WARNING, BusState::Warning},
                 {CAN_STATE_ERROR_PASSIVE, BusState::Passive}, {CAN_STATE_BUS_OFF, BusState::BusOff},
                 {CAN_STATE_STOPPED, BusState::BusOff},        {CAN_STATE_SLEEPING, BusState::BusOff}};
    // CAN_STATE_STOPPED and CAN_STATE_SLEEPING are reported as BusOff too.
    for (const auto& c : cases) {
        const auto message = CanLinkMessage(c.canState);
        EXPECT_EQ(StateOfLinkMessage(message.data(), message.size()), c.state) << c.canState;
    }

    const auto noState = CanLinkMessage(std::nullopt);
    EXPECT_EQ(StateOfLinkMessage(noState.data(), noState.size()), std::nullopt) << "a virtual interface";
    const auto passive = CanLinkMessage(CAN_STATE_ERROR_PASSIVE);
    // The last 12 bytes are the 8-byte restart-time attribute and the second half of the state
    // attribute. The state value itself is therefore cut, and the enclosing lengths run past the
    // end.
    EXPECT_EQ(StateOfLinkMessage(passive.data(), passive.size() - 12), std::nullopt) << "cut short";
    const auto error = CanLinkMessage(CAN_STATE_ERROR_PASSIVE, NLMSG_ERROR);
    EXPECT_EQ(StateOfLinkMessage(error.data(), error.size()), std::nullopt) << "an error answer";
    const auto veth = CanLinkMessage(CAN_STATE_ERROR_PASSIVE, RTM_NEWLINK, {'v', 'e', 't', 'h', 0});
    // Only a link whose IFLA_INFO_KIND is "can" has its state read; here only the kind differs.
    EXPECT_EQ(StateOfLinkMessage(veth.data(), veth.size()), std::nullopt) << "another kind of link";
}

TEST_F(SocketPairTest, AMissingInterfaceIsNoConnection) {
    ASSERT_TRUE(corvane::WriteAdapterIni(dir.path() / "SOCKCAN.INI", "interface", "can9"));
    // The opener gives -1 for can9, so InitHardware fails, though the driver did ask for that
    // name.
    EXPECT_EQ(driver.InitHardware(&EventLog::Callback), UCAN_ERR_HARDWARE);
    EXPECT_EQ(opened, std::vector<std::string>{"can9"});
    EXPECT_EQ(driver.InitCan(), UCAN_ERR_NOT_INITIALIZED);
    EXPECT_EQ(driver.DeinitHardware(), UCAN_OK);

    std::filesystem::remove(dir.path() / "SOCKCAN.INI");
    EXPECT_EQ(driver.InitHardware(&EventLog::Callback), UCAN_ERR_HARDWARE);
    // Without the file, the driver asks for can0, which the opener also refuses.
    EXPECT_EQ(opened.back(), "can0") << "without SOCKCAN.INI";
}

// A /sys/class/net of its own: interfaces with their type and flags.
class FakeNetFolder {
public:
    // Writes the type and flags files one value per line, as sysfs does. flags is written as
    // given, so hex text like "0x40c1" reaches the parser unchanged.
    void Add(const std::string& name, int type, const char* flags) {
        const auto folder = dir.path() / "net" / name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "type") << type << "\n";
        std::ofstream(folder / "flags") << flags << "\n";
    }
    std::filesystem::path Path() const { return dir.path() / "net"; }

    TempWorkDir dir;
};

TEST(CanInterfaces, ListsTheCanInterfacesAndSaysWhyOneCannotBeUsed) {
    FakeNetFolder net;
    // Before any Add the net folder does not exist, and the list is simply empty.
    EXPECT_TRUE(CanInterfaces(net.Path()).empty()) << "no folder at all";
    net.Add("vcan0", 280, "0x1");
    net.Add("can1", 280, "0x0");
    net.Add("can0", 280, "0x40c1");
    net.Add("eth0", 1, "0x1003");
    net.Add("lo", 772, "0x9");
    // The list is sorted by name and holds only the three interfaces sharing type 280, which eth0
    // and lo do not have.
    EXPECT_EQ(CanInterfaces(net.Path()), (std::vector<std::string>{"can0", "can1", "vcan0"}));

    EXPECT_EQ(CanInterfaceProblem("can0", net.Path()), std::nullopt);
    EXPECT_EQ(CanInterfaceProblem("vcan0", net.Path()), std::nullopt);
    // vcan0 and can0 both have bit 0x1 set in flags, and can1's flags of 0x0 lack it. can1 is the
    // one reported as down.
    EXPECT_EQ(CanInterfaceProblem("can1", net.Path()),
              "The CAN interface \"can1\" is down: bring it up at 1 Mbit/s with \"sudo ip link set can1 up type can "
              "bitrate 1000000\"");
    EXPECT_EQ(CanInterfaceProblem("can7", net.Path()),
              "There is no network interface \"can7\" on this computer: check SOCKCAN.INI and that the adapter is "
              "plugged in");
    EXPECT_EQ(CanInterfaceProblem("eth0", net.Path()), "The network interface \"eth0\" is not a CAN interface");
    // A name with a path part is refused, not resolved to can0's folder.
    EXPECT_NE(CanInterfaceProblem("../net/can0", net.Path()), std::nullopt) << "a name is no path";
}

}  // namespace
}  // namespace sockcan
