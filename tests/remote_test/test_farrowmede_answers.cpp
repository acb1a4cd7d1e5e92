// Which value frame answers a read: the engine against the scripted driver, which
// hands over the device's frames exactly when, and in the order, a test says.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "BenchCatalogue.h"
#include "BenchFile.h"
#include "FakeDriver.h"
#include "Farrowmede.h"
#include "app/buslink/FrameId.h"
#include "farrowmede.h"
#include "tests/support/TempWorkDir.h"

namespace farrowmede {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kPump = 5;
constexpr std::uint8_t kSpeedSetpoint = 9;  // u16
constexpr auto kAnswerTime = 2000ms;

// A value frame of the pump's speed setpoint to the workbench.
CanFrame SetpointValue(std::uint16_t value) {
    CanFrame frame{};
    frame.Id = tessaline::MakeFrameId(tessaline::kWorkbenchPriority, tessaline::kPcNode, kPump, kSpeedSetpoint, 0);
    frame.FrameFormat = UCAN_FORMAT_EXTENDED;
    frame.Dlc = 2;
    frame.Data[0] = static_cast<std::uint8_t>(value & 0xFF);
    frame.Data[1] = static_cast<std::uint8_t>(value >> 8);
    return frame;
}

class FarrowmedeAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        const auto loaded = tessaline::bench::LoadBenchFile(std::string(BENCH_DIR) + "/default.json");
        ASSERT_TRUE(loaded.bench) << loaded.error;
        const auto written = tessaline::bench::WriteBenchCatalogue(*loaded.bench, "FARROWMEDE.CSV");
        ASSERT_FALSE(written) << *written;
        driver.setWriteHook(&FarrowmedeAnswers::Written, this);
        ASSERT_EQ(engine.Connect(0, 0), FM_OK);
    }
    void TearDown() override { driver.setWriteHook(nullptr, nullptr); }

    // What the bus brings back when the next read request goes out, in this order.
    void OnNextReadRequest(std::vector<CanFrame> frames) {
        std::lock_guard lock(lock_);
        onRead_ = std::move(frames);
    }

    double Read(std::chrono::milliseconds timeout = kAnswerTime, int expected = FM_OK) {
        double value = -1;
        EXPECT_EQ(engine.ReadNumber("PUMP", "Speed setpoint", value, timeout, 0), expected);
        return value;
    }

    tessaline::testing::TempWorkDir folder;
    tessaline::testing::FakeDriver driver{"libhalvend.so"};
    Farrowmede engine{FAKE_DRIVER_DIR};

private:
    static void Written(const CanFrame* frame, void* context) {
        auto& self = *static_cast<FarrowmedeAnswers*>(context);
        if (!tessaline::FrameIsRequest(*frame) || tessaline::FrameReg(*frame) != kSpeedSetpoint) return;
        std::vector<CanFrame> frames;
        {
            std::lock_guard lock(self.lock_);
            frames.swap(self.onRead_);
        }
        if (!frames.empty()) self.driver.Deliver(frames);
    }

    std::mutex lock_;
    std::vector<CanFrame> onRead_;
};

TEST_F(FarrowmedeAnswers, AReadSkipsTheAnswersToEarlierWritesStillOnTheirWay) {
    ASSERT_EQ(engine.WriteNumber("PUMP", "Speed setpoint", 1234, false), FM_OK);
    ASSERT_EQ(engine.WriteNumber("PUMP", "Speed setpoint", 1600, false), FM_OK);
    // The device's own answer differs from the last write's so that the test sees
    // which frame was taken.
    OnNextReadRequest({SetpointValue(1234), SetpointValue(1600), SetpointValue(1601)});
    EXPECT_EQ(Read(), 1601);
}

TEST_F(FarrowmedeAnswers, TheLateAnswerOfATimedOutReadIsNotTheNextReadsAnswer) {
    Read(50ms, FM_TIMEOUT);
    OnNextReadRequest({SetpointValue(1500), SetpointValue(1700)});
    EXPECT_EQ(Read(), 1700);
    OnNextReadRequest({SetpointValue(1800)});
    EXPECT_EQ(Read(), 1800) << "nothing is owed any more";
}

TEST_F(FarrowmedeAnswers, AWriteTheDeviceNeverAnswersCostsOneTimeOutNotTheValue) {
    ASSERT_EQ(engine.WriteNumber("PUMP", "Speed setpoint", 1234, false), FM_OK);
    OnNextReadRequest({SetpointValue(1234)});
    EXPECT_EQ(Read(100ms), 1234) << "the newest value after the request, once the time-out has come";
    OnNextReadRequest({SetpointValue(1300)});
    EXPECT_EQ(Read(), 1300);
}

}  // namespace
}  // namespace farrowmede
