/*
 * Implements the fixture for tests against the real driver library. Its entry points are loaded
 * once per process and shared by every test through the driver reference. Each test starts with an
 * empty event log, and Connect writes CORVANE.INI, then opens the hardware and CAN. TearDown
 * releases any callback still held in the log before shutting CAN and the hardware down.
 */
#include "corvane_fixture.h"

#include <unistd.h>

#include <cstdlib>

#include "adapter_codec.h"
#include "corvane_ini_file.h"

namespace tessaline::testing {

// The static is initialised once, on first use. Without the library no test can run, so a load
// failure is recorded and then the whole process aborts.
const DriverEntryPoints& CorvaneTest::Corvane() {
    static const DriverEntryPoints entry = [] {
        const auto loaded = LoadDriver(ProgramDirectory(), 2);
        if (!loaded) {
            ADD_FAILURE() << "libcorvane.so does not load from " << ProgramDirectory();
            std::abort();
        }
        return *loaded;
    }();
    return entry;
}

void CorvaneTest::SetUp() { EventLog::Instance().Reset(); }

void CorvaneTest::TearDown() {
    // Frees a callback that HoldNext may have parked in the driver's receive thread, so it does
    // not stay blocked during shutdown.
    EventLog::Instance().Release();
    // Called with handle 0 whether or not Connect ran.
    driver.deinitCan(0);
    driver.deinitHardware(0);
}

void CorvaneTest::WriteIni(const std::string& moreLines) {
    ASSERT_TRUE(corvane::WriteCorvaneIni(dir.path(), adapter.PortPath(), moreLines));
}

void CorvaneTest::Connect(const std::string& moreIniLines) {
    WriteIni(moreIniLines);
    UcanHandle handle = 0;
    ASSERT_EQ(driver.initHardware(&handle, UCAN_ANY_MODULE, &EventLog::Callback), UCAN_OK);
    ASSERT_EQ(driver.initCan(handle, 0x00, 0x14, 0xFFFFFFFF, 0), UCAN_OK);
    // The adapter must have received the single END byte and nothing else.
    ASSERT_EQ(adapter.Receive(1), Bytes{ucan::kEnd});
}

}  // namespace tessaline::testing
