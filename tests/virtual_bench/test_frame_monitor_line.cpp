/*
 * Checks two workbench tools against frames built in the test: FrameMonitorLine, which turns a
 * frame and its direction into one monitor line, and PassesFrameMasks, which filters frames by
 * optional source, destination and register masks. The cases show that a monitor line gives the
 * destination, source and register in hex, then flag letters and the data length, the data bytes
 * padded to a fixed width, and a text column.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "BenchTestSupport.h"
#include "app/tools/FrameMasks.h"
#include "app/tools/FrameMonitorLine.h"

namespace tessaline::bench {
namespace {

// Frames without data fill the hex column with 24 spaces. Eight bytes at three characters each ("
// 00 1F …") also take 24, and one byte takes 3 plus 21 spaces.
const std::string kNoData(24, ' ');

CanFrame FrameWithPriority(std::uint8_t priority, std::initializer_list<std::uint8_t> data) {
    // BusFrame takes the destination first: (63, 5, 8) shows as "3F 05 08".
    CanFrame frame = BusFrame(63, 5, 8, 0, data.begin(), data.size());
    // The Id is rebuilt so that priority can vary: 0, 1 and 2 show as T, H and M, while frames
    // built otherwise show L.
    frame.Id = MakeFrameId(priority, 63, 5, 8, 0);
    return frame;
}

TEST(FrameMonitorLine, ShowsFramesAsTheWorkbenchMonitorDoes) {
    struct Case {
        const char* what;
        CanFrame frame;
        FrameDirection direction;
        std::string line;
    };
    const Case cases[] = {
        {"scan probe", testing::FromWorkbench(12, 0, 0x80), FrameDirection::Sent,
         "<- L 0C 3F 00 ---- R 0|" + kNoData + " |"},
        {"value to the workbench", BusFrame(63, 5, 0x21, 0, std::vector<std::uint8_t>{0x34, 0x12}.data(), 2),
         FrameDirection::Received, "-> L 3F 05 21 ---- - 2| 34 12" + std::string(18, ' ') + " |4\xCB\x99"},
        {"write", testing::FromWorkbench(9, 0x21, 0x18, {1}), FrameDirection::Sent,
         "<- L 09 3F 21 W--Q - 1| 01" + std::string(21, ' ') + " |\xCB\x99"},
        {"program", testing::FromWorkbench(9, 0x21, 0x38), FrameDirection::Sent,
         "<- L 09 3F 21 W-NQ - 0|" + kNoData + " |"},
        {"first upload chunk", testing::FromWorkbench(5, 7, 0x68), FrameDirection::Sent,
         "<- L 05 3F 07 WRN- - 0|" + kNoData + " |"},
        {"between other nodes", BusFrame(4, 3, 8, 0x80), FrameDirection::Received,
         "<> L 04 03 08 ---- R 0|" + kNoData + " |"},
        {"Latin-1 character", BusFrame(63, 5, 8, 0, std::vector<std::uint8_t>{0xB0}.data(), 1),
         FrameDirection::Received, "-> L 3F 05 08 ---- - 1| B0" + std::string(21, ' ') + " |\xC2\xB0"},
        {"priority H, eight bytes", FrameWithPriority(1, {0x00, 0x1F, 0x20, 0x7E, 0x7F, 0xA0, 0xFF, 0x41}),
         FrameDirection::Received,
         "-> H 3F 05 08 ---- - 8| 00 1F 20 7E 7F A0 FF 41 |\xCB\x99\xCB\x99 ~\x7F\xC2\xA0\xC3\xBF" "A"},
        {"priority T", FrameWithPriority(0, {}), FrameDirection::Received, "-> T 3F 05 08 ---- - 0|" + kNoData + " |"},
        {"priority M", FrameWithPriority(2, {}), FrameDirection::Received, "-> M 3F 05 08 ---- - 0|" + kNoData + " |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FrameMonitorLine(c.frame, c.direction), c.line);
    }
}

// A frame passes only when every set mask matches; nullopt masks are skipped. Workbench requests
// have source 3F and the answer has source 09. So "source 09 and register 21" lets only the answer
// through, since reg21 fails on its source.
TEST(FrameMasks, ListOnlyFramesThatMatchEveryMaskThatIsOn) {
    const CanFrame reg21 = testing::FromWorkbench(9, 0x21, 0xC0);
    const CanFrame reg61 = testing::FromWorkbench(9, 0x61, 0xC0);
    const CanFrame answer = BusFrame(63, 9, 0x21, 0);
    struct Case {
        const char* what;
        FrameMasks masks;
        bool reg21, reg61, answer;
    };
    const Case cases[] = {
        {"all off", {}, true, true, true},
        {"register 21", {std::nullopt, std::nullopt, 0x21}, true, false, true},
        {"destination 3F", {std::nullopt, 0x3F, std::nullopt}, false, false, true},
        {"source 3F", {0x3F, std::nullopt, std::nullopt}, true, true, false},
        {"source 09 and register 21", {0x09, std::nullopt, 0x21}, false, false, true},
        {"source 09 and register 61", {0x09, std::nullopt, 0x61}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PassesFrameMasks(reg21, c.masks), c.reg21);
        EXPECT_EQ(PassesFrameMasks(reg61, c.masks), c.reg61);
        EXPECT_EQ(PassesFrameMasks(answer, c.masks), c.answer);
    }
}

}  // namespace
}  // namespace tessaline::bench
