// The value editor's verb on a connected workbench: the text becomes the item's
// value within its limits, goes to the device as written, and comes back to the
// caller; a text that gives no value changes and sends nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FakeDriver.h"
#include "MakeItem.h"
#include "RecordingUserPort.h"
#include "app/Workbench.h"
#include "app/buslink/FrameId.h"

namespace tessaline {
namespace {

using testing::FakeDriver;
using testing::MakeItem;
using testing::RecordingUserPort;
using Outcome = EditorEntry::Outcome;

struct SentWrite {
    std::uint8_t reg;
    std::uint8_t flags;
    std::vector<std::uint8_t> data;
    bool operator==(const SentWrite&) const = default;
};

TEST(WriteValue, TheTextIsLimitedGivenToTheItemSentAndReturned) {
    RecordingUserPort user;
    FakeDriver driver("libcorvane.so");
    Workbench workbench(user, FAKE_DRIVER_DIR);
    workbench.SetConnectionType(2);
    ASSERT_TRUE(workbench.Connect(false));

    auto speed = MakeItem({.rights = 0x4C, .printFormat = "%d rpm", .minValue = std::int64_t{100},
                           .maxValue = std::int64_t{3000}, .value = std::int64_t{1500}});
    speed->regId = 9;
    auto label = MakeItem({.rights = 0x4C, .type = DataType::Str8, .printFormat = "%s", .value = std::string("old")});
    label->regId = 20;
    auto gain = MakeItem({.rights = 0x4C, .type = DataType::Float, .printFormat = "%.2f", .minValue = 0.0,
                          .maxValue = 2.0, .value = 1.0});
    gain->regId = 30;

    constexpr std::uint8_t kWrite = fl::Q | fl::W;
    constexpr std::uint8_t kProgram = fl::N | fl::Q | fl::W;
    const struct {
        const MenuItemType* item;
        std::string text;
        bool program;
        Outcome outcome;
        TaggedValue value;  // returned, and the item's afterwards
        bool limited;
    } cases[] = {
        {speed.get(), "4000", false, Outcome::Write, std::int64_t{3000}, true},
        {speed.get(), "3000", false, Outcome::Unchanged, std::int64_t{3000}, false},  // nothing sent
        {speed.get(), "3000", true, Outcome::Write, std::int64_t{3000}, false},
        {speed.get(), "fast", false, Outcome::NotANumber, std::int64_t{3000}, false},
        {speed.get(), "50", false, Outcome::Write, std::int64_t{100}, true},
        {label.get(), "ABCDEFGHIJ", false, Outcome::Write, std::string("ABCDEFGH"), false},
        {gain.get(), "nan", true, Outcome::NotANumber, 1.0, false},
        {gain.get(), "inf", true, Outcome::NotANumber, 1.0, false},
        {gain.get(), "1.5", false, Outcome::Write, 1.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const EditorEntry entry = workbench.WriteValue(*c.item, c.text, c.program);
        EXPECT_EQ(entry.outcome, c.outcome);
        if (c.outcome != Outcome::NotANumber) {
            EXPECT_EQ(entry.value, c.value);
            EXPECT_EQ(entry.limited, c.limited);
        }
        EXPECT_EQ(c.item->Value(), c.value);
    }
    EXPECT_EQ(workbench.StepValue(*speed, -1), TaggedValue{std::int64_t{100}}) << "not below the minimum";
    EXPECT_EQ(workbench.StepValue(*speed, +1), TaggedValue{std::int64_t{101}});
    EXPECT_EQ(speed->Value(), TaggedValue{std::int64_t{101}});
    EXPECT_EQ(workbench.StepValue(*label, +1), std::nullopt) << "a text has no steps";

    workbench.Disconnect();  // after the queued frames have gone out
    std::vector<SentWrite> sent;
    for (const CanFrame& f : driver.WrittenFrames()) {
        if ((FrameFlags(f) & fl::W) != 0) sent.push_back({FrameReg(f), FrameFlags(f), {f.Data, f.Data + f.Dlc}});
    }
    const std::vector<SentWrite> expected = {
        {9, kWrite, {0xB8, 0x0B}},     // 3000
        {9, kProgram, {0xB8, 0x0B}},
        {9, kWrite, {100, 0}},
        {20, kWrite, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {30, kWrite, {0x00, 0x00, 0xC0, 0x3F}},  // 1.5f
        {9, kWrite, {100, 0}},
        {9, kWrite, {101, 0}},
    };
    EXPECT_EQ(sent, expected);
    user.BeginShutdown();
}

// Unconnected, nothing goes out; the item takes the value all the same.
TEST(WriteValue, WithoutAConnectionTheItemTakesTheValueAndNothingIsSent) {
    RecordingUserPort user;
    FakeDriver driver("libcorvane.so");
    Workbench workbench(user, FAKE_DRIVER_DIR);
    auto speed = MakeItem({.rights = 0x4C, .value = std::int64_t{5}});
    const EditorEntry entry = workbench.WriteValue(*speed, "1200", false);
    EXPECT_EQ(entry.outcome, Outcome::Write);
    EXPECT_EQ(speed->Value(), TaggedValue{std::int64_t{1000}});
    EXPECT_TRUE(driver.WrittenFrames().empty());
    user.BeginShutdown();
}

}  // namespace
}  // namespace tessaline
