// The real libslcan.so on a pseudo-terminal, the test playing the adapter: the
// open and close commands, frames both ways, and the adapter's replies and split
// lines in between.
#include <gtest/gtest.h>

#include <string>

#include "app/buslink/DriverLibrary.h"
#include "corvane_ini_file.h"
#include "event_log.h"
#include "frame_literal.h"
#include "pty_adapter.h"
#include "TempWorkDir.h"

namespace tessaline::testing {
namespace {

using namespace std::chrono_literals;

// Connection type handed to LoadDriver for the slcan driver.
constexpr int kSlcan = 3;

// Loaded once per process; a load failure aborts the run because callers dereference the result.
const DriverEntryPoints& Slcan() {
    static const auto driver = LoadDriver(ProgramDirectory(), kSlcan);
    if (!driver) {
        ADD_FAILURE() << "libslcan.so does not load from " << ProgramDirectory();
        std::abort();
    }
    return *driver;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

class SlcanLibraryTest : public ::testing::Test {
protected:
    // The driver takes its serial port from the port key of SLCAN.INI in the working directory, as
    // the test with a bad path shows.
    void SetUp() override {
        EventLog::Instance().Reset();
        ASSERT_TRUE(corvane::WriteAdapterIni(dir.path() / "SLCAN.INI", "port", adapter.PortPath()));
    }
    // Closes the driver whatever the test left open, with results ignored.
    void TearDown() override {
        Slcan().deinitCan(0);
        Slcan().deinitHardware(0);
        Slcan().deinitHwConnectControl();
    }

    TempWorkDir dir;
    PtyAdapter adapter;
};

TEST_F(SlcanLibraryTest, OpensAt1MbitFramesGoBothWaysAndDeinitCloses) {
    const DriverEntryPoints& driver = Slcan();
    ASSERT_EQ(driver.initHwConnectControl(&EventLog::ConnectCallback), UCAN_OK);
    UcanHandle handle = 0;
    ASSERT_EQ(driver.initHardware(&handle, UCAN_ANY_MODULE, &EventLog::Callback), UCAN_OK);
    ASSERT_EQ(driver.initCan(handle, 0x00, 0x14, 0xFFFFFFFF, 0), UCAN_OK);
    // This is a blank line to clear the adapter, then close, S8 for 1 Mbit and open.
    const std::string open = "\rC\rS8\rO\r";
    EXPECT_EQ(adapter.Receive(open.size()), Text(open));

    // The replies to the open sequence (the close of a closed channel refused),
    // a reply to a sent frame, and two frames, the first cut in the middle.
    adapter.Send(Text("\r\a\r\rZ\rT18AA3F05"));
    // The first frame arrives cut after its identifier; the driver must send nothing meanwhile and
    // wait for the rest.
    EXPECT_TRUE(adapter.Silent(30ms));
    adapter.Send(Text("2C011\rR1FFFFFFF0\r"));
    // Only the two frames raise events; the refusals and the Z reply raise none, as the loop below
    // checks.
    ASSERT_TRUE(EventLog::Instance().WaitForCount(2));
    CanFrame frame{};
    ASSERT_EQ(driver.readCanMsg(handle, &frame), UCAN_OK);
    EXPECT_EQ(std::uint32_t{frame.Id}, 0x18AA3F05u);
    EXPECT_EQ(frame.FrameFormat, UCAN_FORMAT_EXTENDED);
    EXPECT_EQ(frame.Dlc, 2);
    EXPECT_EQ(frame.Data[0], 0xC0);
    EXPECT_EQ(frame.Data[1], 0x11);
    ASSERT_EQ(driver.readCanMsg(handle, &frame), UCAN_OK);
    EXPECT_EQ(std::uint32_t{frame.Id}, 0x1FFFFFFFu);
    EXPECT_EQ(frame.FrameFormat, UCAN_FORMAT_EXTENDED | UCAN_FORMAT_REMOTE);
    // Once the queue is empty, a read reports UCAN_WARN_NO_DATA.
    EXPECT_EQ(driver.readCanMsg(handle, &frame), UCAN_WARN_NO_DATA);
    for (const DriverEvent& event : EventLog::Instance().Events()) EXPECT_EQ(event.event, UCAN_EVENT_RECEIVE);

    CanFrame data = MakeFrame(0x0CBF3F09, UCAN_FORMAT_EXTENDED, 3, {0x01, 0xAB, 0xFF});
    CanFrame remote = MakeFrame(0x0CBF3F09, UCAN_FORMAT_EXTENDED | UCAN_FORMAT_REMOTE, 0);
    EXPECT_EQ(driver.writeCanMsg(handle, &data), UCAN_OK);
    EXPECT_EQ(driver.writeCanMsg(handle, &remote), UCAN_OK);
    // Outgoing lines use uppercase hex and an eight-digit identifier, and a remote line carries
    // only its Dlc.
    const std::string lines = "T0CBF3F09301ABFF\rR0CBF3F090\r";
    EXPECT_EQ(adapter.Receive(lines.size()), Text(lines));

    EXPECT_EQ(driver.deinitCan(handle), UCAN_OK);
    // deinitCan closes the channel with C and a carriage return.
    EXPECT_EQ(adapter.Receive(2), Text("C\r"));
    EXPECT_EQ(driver.deinitHardware(handle), UCAN_OK);
}

// A port path that cannot be opened makes initHardware fail with UCAN_ERR_HARDWARE, and
// deinitHardware still succeeds afterwards.
TEST_F(SlcanLibraryTest, APortThatCannotBeOpenedIsNoConnection) {
    ASSERT_TRUE(corvane::WriteAdapterIni(dir.path() / "SLCAN.INI", "port", "/dev/no-such-slcan-port"));
    UcanHandle handle = 0;
    EXPECT_EQ(Slcan().initHardware(&handle, UCAN_ANY_MODULE, &EventLog::Callback), UCAN_ERR_HARDWARE);
    EXPECT_EQ(Slcan().deinitHardware(handle), UCAN_OK);
}

}  // namespace
}  // namespace tessaline::testing
