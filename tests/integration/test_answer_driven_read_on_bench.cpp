// The tools' answer-driven reading against the virtual bench through libcorvane.so,
// with a device for each way a device can answer badly. Every register holds a
// value of its own, so an answer taken for the wrong register shows.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "BenchSession.h"
#include "RecordingUserPort.h"
#include "VirtualBus.h"
#include "app/buslink/BusLink.h"
#include "app/buslink/DriverLibrary.h"
#include "app/buslink/FrameId.h"
#include "app/menus/AnswerDrivenRead.h"

namespace tessaline {
namespace {

using namespace std::chrono_literals;
using testing::RecordingUserPort;

constexpr std::uint8_t kFirstRegister = 8;
constexpr int kRegisters = 4;

struct DeviceCase {
    const char* what;
    std::uint8_t address;
    const char* faults;  // the bench file's "faults" object
    int requests;        // single reads it is sent in all
    int mostRequests;    // the same, when an answer can come just after the next request
    bool timesOut;
};

// Streaming: the workbench listens to two of its registers every 10 ms while all
// four are read. Slow: answers 150 ms late, so every read is asked again and its
// second answer comes while the next register is asked.
const DeviceCase kDevices[] = {
    {"streaming", 1, "{}", kRegisters, kRegisters, false},
    {"slow", 2, R"({"answerDelayMs": 150})", 2 * kRegisters, 3 * kRegisters, false},
    {"silent", 3, R"({"silent": true})", AnswerDrivenRead::kRequestsPerRead, AnswerDrivenRead::kRequestsPerRead, true},
    {"every other read", 4, R"({"everyOtherRead": true})", 2 * kRegisters, 2 * kRegisters, false},
    {"answers twice", 5, R"({"answerTwice": true})", kRegisters, kRegisters, false},
};

std::int64_t ValueOf(std::uint8_t device, std::uint8_t reg) { return 1000 * device + reg; }

std::string BenchJson() {
    std::string devices;
    for (const DeviceCase& d : kDevices) {
        std::string menu;
        for (int i = 0; i < kRegisters; ++i) {
            const int reg = kFirstRegister + i;
            menu += std::string(menu.empty() ? "" : ",") + R"({"register": )" + std::to_string(reg) +
                    R"(, "type": "u16", "value": )" + std::to_string(ValueOf(d.address, static_cast<std::uint8_t>(reg))) +
                    R"(, "format": "%u", "name": "R)" + std::to_string(reg) + "\"}";
        }
        devices += std::string(devices.empty() ? "" : ",") + R"({"address": )" + std::to_string(d.address) +
                   R"(, "name": "D)" + std::to_string(d.address) + R"(", "listenPeriodMs": 10, "menu": [)" + menu +
                   R"(], "faults": )" + d.faults + "}";
    }
    return R"({"devices": [)" + devices + "]}";
}

class AnswerDrivenReadOnBench : public ::testing::Test {
protected:
    void SetUp() override {
        benchFile = std::filesystem::temp_directory_path() / ("answer-read-" + std::to_string(::getpid()) + ".json");
        std::ofstream(benchFile) << BenchJson();
        const auto error = session.Start(benchFile.string());
        ASSERT_FALSE(error) << *error;
        link.SetConnectionType(2);
        ASSERT_TRUE(link.ConnectBus());
        for (const DeviceCase& d : kDevices) {
            for (int i = 0; i < kRegisters; ++i) {
                auto item = std::make_unique<MenuItemType>();
                item->deviceId = d.address;
                item->regId = static_cast<std::uint8_t>(kFirstRegister + i);
                item->type = DataType::U16;
                items.push_back(std::move(item));
            }
        }
    }
    void TearDown() override {
        reader.Abort();
        link.DisconnectBus();
        std::filesystem::remove(benchFile);
    }

    // Polls as a tool's loop does until the reading ends.
    void Run() {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (reader.Running() && std::chrono::steady_clock::now() < end) {
            dispatch.answerMsg.Wait(5ms);
            reader.Poll();
        }
        ASSERT_FALSE(reader.Running()) << "the reading never ended";
    }

    // Single reads (not listening requests) the bench saw for device.
    int ReadsSentTo(std::uint8_t device) {
        return session.OnBus([&](bench::VirtualBus& bus) {
            int count = 0;
            for (const bench::BusRecord& record : bus.Log()) {
                if (record.origin == bench::FrameOrigin::Workbench && FrameDest(record.frame) == device &&
                    FrameReg(record.frame) >= kFirstRegister && FrameFlags(record.frame) == fl::Rtr) {
                    ++count;
                }
            }
            return count;
        });
    }

    std::filesystem::path benchFile;
    testing::BenchSession session;
    RecordingUserPort user;
    ReceiveDispatch dispatch{user};
    BusLink link{user, dispatch, ProgramDirectory()};
    AnswerDrivenRead reader{user, link, dispatch, SystemClock()};
    ItemList items;
};

TEST_F(AnswerDrivenReadOnBench, EachDeviceGetsItsOwnValuesOrItsTimeOut) {
    for (std::uint8_t reg : {kFirstRegister, std::uint8_t(kFirstRegister + 2)}) {
        ASSERT_EQ(link.SendFrame(kWorkbenchPriority, kDevices[0].address, kPcNode, reg, fl::Rtr | fl::R), UCAN_OK);
    }
    std::vector<MenuItemType*> wanted;
    for (const auto& item : items) wanted.push_back(item.get());
    ASSERT_TRUE(reader.Start(wanted));
    EXPECT_FALSE(reader.Start(wanted)) << "one reading at a time";
    Run();

    for (const DeviceCase& d : kDevices) {
        SCOPED_TRACE(d.what);
        for (const auto& item : items) {
            if (item->deviceId != d.address) continue;
            if (d.timesOut) {
                EXPECT_FALSE(item->ValueKnown()) << int(item->regId);
            } else {
                EXPECT_EQ(item->Value(), TaggedValue(ValueOf(d.address, item->regId))) << int(item->regId);
            }
        }
        const int requests = ReadsSentTo(d.address);
        EXPECT_GE(requests, d.requests);
        EXPECT_LE(requests, d.mostRequests);
    }
    EXPECT_EQ(reader.TimedOut(), std::vector<std::uint8_t>{3});
    EXPECT_EQ(reader.Answered(), (std::size(kDevices) - 1) * kRegisters);
    EXPECT_EQ(reader.Count(), std::size(kDevices) * kRegisters);
    EXPECT_THAT(user.Events(), ::testing::ElementsAre(testing::EventRow{kEventError, 3, "Timeout on reading registers"}));
    EXPECT_EQ(dispatch.Mode(), ReceiveMode::Idle);
}

}  // namespace
}  // namespace tessaline
