// The real libhalvend.so on a serial line (a pseudo-terminal standing in for the
// USB adapter): its extra entry points, the same wire bytes as the serial driver,
// and a line that goes away.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>

#include "app/buslink/DriverLibrary.h"
#include "corvane_ini_file.h"
#include "event_log.h"
#include "frame_literal.h"
#include "ftdi_port_choice.h"
#include "pty_adapter.h"
#include "TempWorkDir.h"

namespace tessaline::testing {
namespace {

using namespace std::chrono_literals;

// Connection types handed to LoadDriver; Driver treats any value other than kHalvend as the
// corvane driver.
constexpr int kHalvend = 1;
constexpr int kCorvane = 2;

// Both drivers load together on the first call and stay loaded for the whole process through the
// function-local statics. A load failure aborts the run instead of returning, because every caller
// dereferences the result.
const DriverEntryPoints& Driver(int connectionType) {
    static const auto halvend = LoadDriver(ProgramDirectory(), kHalvend);
    static const auto corvane = LoadDriver(ProgramDirectory(), kCorvane);
    const auto& driver = connectionType == kHalvend ? halvend : corvane;
    if (!driver) {
        ADD_FAILURE() << "driver of type " << connectionType << " does not load from " << ProgramDirectory();
        std::abort();
    }
    return *driver;
}

// Fn must match the exported function's real signature; reinterpret_cast checks nothing, so a
// wrong type is only found when the call misbehaves.
template <typename Fn>
Fn HalvendEntry(const char* name) {
    const std::string path = (std::filesystem::path(ProgramDirectory()) / "libhalvend.so").string();
    // RTLD_NOLOAD returns a handle only if libhalvend.so is already resident, as it is once Driver
    // has loaded it. The Ex entry points then act on the same instance whose state initHardware
    // set up. Only if that fails is the library loaded here.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (library == nullptr) library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = library != nullptr ? dlsym(library, name) : nullptr;
    if (entry == nullptr) {
        ADD_FAILURE() << name << " is not in " << path;
        std::abort();
    }
    return reinterpret_cast<Fn>(entry);
}

class HalvendLibraryTest : public ::testing::Test {
protected:
    // EventLog is a process-wide singleton fed by the driver callbacks, so it is emptied before
    // each test. Both the environment variable for halvend and the ini file for corvane point at
    // this test's pseudo-terminal, since a test may open either driver.
    void SetUp() override {
        EventLog::Instance().Reset();
        ASSERT_EQ(setenv(halvend::kSerialLineVariable, adapter.PortPath().c_str(), 1), 0);
        ASSERT_TRUE(corvane::WriteCorvaneIni(dir.path(), adapter.PortPath()));
    }
    // Every driver is closed whatever the test did, with results ignored, so a test that stops
    // half-way leaves no channel open into the next test's new pseudo-terminal. The order is the
    // reverse of Connect.
    void TearDown() override {
        for (int type : {kHalvend, kCorvane}) {
            Driver(type).deinitCan(0);
            Driver(type).deinitHardware(0);
            Driver(type).deinitHwConnectControl();
        }
        unsetenv(halvend::kSerialLineVariable);
    }

    // Opens the line through the driver of connectionType and starts CAN.
    void Connect(int connectionType) {
        const DriverEntryPoints& driver = Driver(connectionType);
        ASSERT_EQ(driver.initHwConnectControl(&EventLog::ConnectCallback), UCAN_OK);
        UcanHandle handle = 0;
        ASSERT_EQ(driver.initHardware(&handle, UCAN_ANY_MODULE, &EventLog::Callback), UCAN_OK);
        ASSERT_EQ(driver.initCan(handle, 0x00, 0x14, 0xFFFFFFFF, 0), UCAN_OK);
    }

    // Members are built before SetUp and destroyed after TearDown, so the pseudo-terminal outlives
    // every driver call.
    TempWorkDir dir;
    PtyAdapter adapter;
};

TEST_F(HalvendLibraryTest, AFrameLeavesAsTheSameBytesAsThroughTheSerialDriver) {
    CanFrame frames[] = {
        MakeFrame(0x18AABF02, 0x80, 2, {0xC0, 0x11}),
        MakeFrame(0x18AABF02, 0xC0, 0),
        MakeFrame(0x1B6C3F5B, 0x80, 1, {0xDB}),
    };
    // The wire bytes of the three frames above, back to back, which both drivers must produce
    // identically.
    const Bytes expected = {0xC0, 0x02, 0x5C, 0xC5, 0x04, 0xDB, 0xDC, 0x11, 0xC0,  //
                            0xC0, 0x00, 0x5C, 0xC5, 0x05, 0xC0,                    //
                            0xC0, 0x01, 0x78, 0xDB, 0xDD, 0xB6, 0xDB, 0xDD, 0xC0};
    // Each pass opens and closes its driver, so the second driver starts on a quiet line.
    for (int type : {kCorvane, kHalvend}) {
        SCOPED_TRACE(type == kHalvend ? "Halvend" : "Corvane");
        Connect(type);
        // Only the serial driver announces itself with an END.
        if (type == kCorvane) {
            EXPECT_EQ(adapter.Receive(1), Bytes{ucan::kEnd});
        }
        // With nothing else on the line, the Receive below sees only the frame bytes.
        EXPECT_TRUE(adapter.Silent(50ms));
        for (CanFrame& f : frames) EXPECT_EQ(Driver(type).writeCanMsg(0, &f), UCAN_OK);
        EXPECT_EQ(adapter.Receive(expected.size()), expected);
        EXPECT_EQ(Driver(type).deinitCan(0), UCAN_OK);
        EXPECT_EQ(Driver(type).deinitHardware(0), UCAN_OK);
        // Up to three close bytes are drained and ignored so they cannot come ahead of the next
        // driver's frame bytes.
        adapter.Receive(3, 200ms);  // the close sequences differ; the drivers' own tests check them
    }
}

// Both buffers are pre-filled with 0xAA, so any byte the call writes shows up. The channel pointer
// must stay untouched and the last pointer is null.
TEST_F(HalvendLibraryTest, GetHardwareInfoEx2WritesOnlyTheProductCode) {
    using Fn = UcanResult (*)(UcanHandle, void*, void*, void*);
    const auto getHardwareInfoEx2 = HalvendEntry<Fn>("UcanGetHardwareInfoEx2");
    std::array<std::uint8_t, 64> record;
    record.fill(0xAA);
    std::array<std::uint8_t, 64> channel0;
    channel0.fill(0xAA);
    EXPECT_EQ(getHardwareInfoEx2(0, record.data(), channel0.data(), nullptr), UCAN_OK);
    for (std::size_t i = 0; i < record.size(); ++i) {
        // Only offsets 14 to 17 of the record may change, and offset 15 must become 0x11. For
        // example, i = 15 expects 0x11, i = 16 expects 0x00 and i = 20 expects 0xAA.
        const std::uint8_t expected = i == 15 ? 0x11 : (i >= 14 && i < 18) ? 0x00 : 0xAA;
        EXPECT_EQ(record[i], expected) << "offset " << i;
        EXPECT_EQ(channel0[i], 0xAA) << "offset " << i;
    }
}

// The Ex functions are reached through dlsym and take an extra channel byte, 0 here.
// initHwConnectControl is not called first.
TEST_F(HalvendLibraryTest, TheExEntryPointsReachTheDriver) {
    using InitEx2 = UcanResult (*)(UcanHandle, std::uint8_t, void*);
    using ReadEx = UcanResult (*)(UcanHandle, std::uint8_t, CanFrame*, std::uint32_t*);
    using WriteEx = UcanResult (*)(UcanHandle, std::uint8_t, CanFrame*, std::uint32_t*);
    using DeinitEx = UcanResult (*)(UcanHandle, std::uint8_t);
    const DriverEntryPoints& driver = Driver(kHalvend);
    UcanHandle handle = 0;
    ASSERT_EQ(driver.initHardware(&handle, UCAN_ANY_MODULE, &EventLog::Callback), UCAN_OK);
    std::array<std::uint8_t, 16> init{};
    ASSERT_EQ(HalvendEntry<InitEx2>("UcanInitCanEx2")(handle, 0, init.data()), UCAN_OK);

    for (std::uint32_t n = 1; n <= 3; ++n) adapter.Send(NumberedPacket(n));
    // All three packets must be queued before the read, so the test waits for three receive
    // events.
    ASSERT_TRUE(EventLog::Instance().WaitForCount(3));
    CanFrame frames[5]{};
    // count is in and out: room for 5 frames going in, 3 read coming out. frames[2] is the third
    // packet sent, so the oldest frame comes first.
    std::uint32_t count = 5;
    EXPECT_EQ(HalvendEntry<ReadEx>("UcanReadCanMsgEx")(handle, 0, frames, &count), UCAN_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(NumberOf(frames[2]), 3u);

    CanFrame out = MakeFrame(0x18AABF02, 0xC0, 0);
    count = 1;
    EXPECT_EQ(HalvendEntry<WriteEx>("UcanWriteCanMsgEx")(handle, 0, &out, &count), UCAN_OK);
    // The same six bytes this frame produces in the byte-equality test above.
    EXPECT_EQ(adapter.Receive(6), (Bytes{0xC0, 0x00, 0x5C, 0xC5, 0x05, 0xC0}));

    EXPECT_EQ(HalvendEntry<DeinitEx>("UcanDeinitCanEx")(handle, 0), UCAN_OK);
    // Two bytes after deinit are the close sequence.
    EXPECT_EQ(adapter.Receive(2), (Bytes{0xDB, 0x01})) << "the close sequence: the receive thread has stopped";
}

// HangUp removes the line under an open connection. The receive thread must notice and report a
// single disconnect.
TEST_F(HalvendLibraryTest, ALineThatHangsUpIsReportedOnceAsADisconnection) {
    Connect(kHalvend);
    adapter.HangUp();
    CanFrame frame = MakeFrame(0x18AABF02, 0xC0, 0);
    ASSERT_TRUE(EventLog::Instance().WaitForConnectCount(1)) << "the receive thread finds the line gone";
    EXPECT_EQ(EventLog::Instance().ConnectEvents()[0].event, UCAN_EVENT_DISCONNECT);
    // A write after the hang-up still returns UCAN_OK.
    EXPECT_EQ(Driver(kHalvend).writeCanMsg(0, &frame), UCAN_OK);
    EXPECT_EQ(Driver(kHalvend).deinitCan(0), UCAN_OK);
    // deinitCan adds no second connect event.
    EXPECT_EQ(EventLog::Instance().ConnectEvents().size(), 1u) << "once per opening";
}

}  // namespace
}  // namespace tessaline::testing
