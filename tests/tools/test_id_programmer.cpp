/*
 * Checks the ID programmer's command builders: typed text for a node's new address or new name
 * becomes either a frame with its event text or a refusal text. A device line for programming
 * exists only when the last scan's table holds that node. IdOf and DataOf rebuild a comparable
 * identifier and payload from a built frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/buslink/FrameId.h"
#include "app/tools/IdProgrammer.h"

namespace tessaline {
namespace {

std::vector<std::uint8_t> DataOf(const ProgrammerFrame& frame) {
    return std::vector<std::uint8_t>(frame.data, frame.data + frame.dlc);
}

std::uint32_t IdOf(const ProgrammerFrame& frame) {
    return MakeFrameId(frame.pri, frame.dest, frame.src, frame.reg, frame.flags);
}

TEST(IdProgrammer, NewNodeAddress) {
    // Node 9 given address 12 yields the same identifier as MakeFrameId(3, 9, 63, 5, 0x28) in the
    // candump test, with 12 as its one data byte.
    const ProgrammerCommand sent = NewNodeAddressCommand(9, "12");
    ASSERT_EQ(sent.refusal, std::nullopt);
    EXPECT_EQ(IdOf(sent.frame), 0x192A3F05u);
    EXPECT_EQ(sent.frame.flags & fl::Rtr, 0) << "a data frame";
    EXPECT_EQ(DataOf(sent.frame), (std::vector<std::uint8_t>{0x0C}));
    EXPECT_EQ(sent.eventText, "ID changed to:12");

    EXPECT_EQ(NewNodeAddressCommand(9, "0").frame.data[0], 0);
    EXPECT_EQ(NewNodeAddressCommand(0, "63").frame.data[0], 63);

    // The node's own address 9 is refused like an out-of-range one, and a number too large to
    // parse counts as not decimal, as do hex, spaces and empty input.
    const struct {
        const char* typed;
        std::string refusal;
    } refused[] = {
        {"9", kIdRangeText},   {"64", kIdRangeText},
        {"-1", kIdRangeText},  {"99999999999999999999999", "\"99999999999999999999999\" is not a decimal number"},
        {"", "\"\" is not a decimal number"}, {"abc", "\"abc\" is not a decimal number"},
        {"1 2", "\"1 2\" is not a decimal number"}, {"0x0C", "\"0x0C\" is not a decimal number"},
    };
    for (const auto& r : refused) EXPECT_EQ(NewNodeAddressCommand(9, r.typed).refusal, r.refusal) << r.typed;
}

// Names are padded with 0x20 to eight bytes, and the accepted characters written as two UTF-8
// bytes each become one byte, so eight of them pass.
TEST(IdProgrammer, NewName) {
    const struct {
        const char* typed;
        std::vector<std::uint8_t> data;
    } sent[] = {
        {"PUMP", {0x50, 0x55, 0x4D, 0x50, 0x20, 0x20, 0x20, 0x20}},
        {"ABCDEFGH", {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48}},
        {"P\xC3\xBCmp\xC3\xA9", {0x50, 0xFC, 0x6D, 0x70, 0xE9, 0x20, 0x20, 0x20}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", std::vector<std::uint8_t>(8, 0xE9)},
    };
    for (const auto& s : sent) {
        const ProgrammerCommand command = NewNameCommand(9, s.typed);
        ASSERT_EQ(command.refusal, std::nullopt) << s.typed;
        EXPECT_EQ(IdOf(command.frame), MakeFrameId(3, 9, 63, 0, 0x28));
        EXPECT_EQ(DataOf(command.frame), s.data) << s.typed;
        EXPECT_EQ(command.eventText, std::string("Name was tried to change in to:") + s.typed);
    }

    // Nine characters are too long even when each is two bytes, and some characters are refused
    // whatever the length.
    const struct {
        const char* typed;
        const char* refusal;
    } refused[] = {
        {"", kNameLengthText},
        {"ABCDEFGHI", kNameLengthText},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", kNameLengthText},
        {"PUMP\xE2\x82\xAC", kNameCharactersText},
        {"\xC5\x81" "ODZ", kNameCharactersText},
    };
    for (const auto& r : refused) EXPECT_EQ(NewNameCommand(9, r.typed).refusal, r.refusal) << r.typed;
}

// The line is the stored name, a space and "current ID:" with the node; node 254 and any node
// absent from the table give no line, while 63 passes when the table lists it.
TEST(IdProgrammer, OnlyADeviceOfTheLastScanCanBeProgrammed) {
    const DeviceTable devices{{5, "PUMP    ", 0}, {20, "VALVE   ", 0}};
    EXPECT_EQ(ProgrammerDeviceLine(devices, 20), "VALVE    current ID:20");
    EXPECT_EQ(ProgrammerDeviceLine(devices, 5), "PUMP     current ID:5");
    EXPECT_EQ(ProgrammerDeviceLine(devices, 9), std::nullopt) << "not in the table";
    EXPECT_EQ(ProgrammerDeviceLine(devices, 254), std::nullopt) << "no current device";
    EXPECT_EQ(ProgrammerDeviceLine(DeviceTable{{63, "PC      ", 0}}, 63), "PC       current ID:63");
}

}  // namespace
}  // namespace tessaline
