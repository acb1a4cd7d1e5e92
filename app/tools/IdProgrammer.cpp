/*
 * Builds the single frame each ID-programmer command sends, or the refusal text when the typed
 * value fails its check. Both commands address the device at its current node from kPcNode, with
 * flags N and W at the workbench's priority; they differ only in register and data. The frame is
 * returned as plain fields, together with the event row text. ProgrammerDeviceLine looks up the
 * current node in the scan's table.
 */
#include "app/tools/IdProgrammer.h"

#include <algorithm>

#include "app/buslink/FrameId.h"
#include "app/menus/DeviceText.h"
#include "app/menus/TextCharacters.h"
#include "app/menus/ValueConvert.h"

namespace tessaline {

namespace {

constexpr std::uint8_t kNewNameReg = 0;
constexpr std::uint8_t kNewNodeAddressReg = 5;
constexpr std::size_t kNameLength = 8;

// Fills the fields the two commands share; reg selects what the device changes.
ProgrammerFrame FrameTo(std::uint8_t current, std::uint8_t reg) {
    ProgrammerFrame frame;
    frame.pri = kWorkbenchPriority;
    frame.dest = current;
    frame.src = kPcNode;
    frame.reg = reg;
    frame.flags = fl::N | fl::W;
    return frame;
}

ProgrammerCommand Refused(std::string text) {
    ProgrammerCommand command;
    command.refusal = std::move(text);
    return command;
}

}  // namespace

ProgrammerCommand NewNodeAddressCommand(std::uint8_t current, std::string_view typedId) {
    const std::optional<std::int64_t> id = ParseInteger(typedId);
    // The message quotes the text as typed, for example "\"x\" is not a decimal number".
    if (!id) return Refused("\"" + std::string(typedId) + "\" is not a decimal number");
    // The current address is refused as well, so typing 9 for device 9 gives the range text.
    if (*id < 0 || *id > kMaxNode || *id == current) return Refused(kIdRangeText);

    ProgrammerCommand command;
    command.frame = FrameTo(current, kNewNodeAddressReg);
    command.frame.dlc = 1;
    command.frame.data[0] = static_cast<std::uint8_t>(*id);
    // The typed text is repeated as it was typed, for example "ID changed to:12".
    command.eventText = "ID changed to:" + std::string(typedId);
    return command;
}

ProgrammerCommand NewNameCommand(std::uint8_t current, std::string_view typedName) {
    // The length is counted in characters, not bytes, so a UTF-8 name of 8 accented characters
    // passes although it takes more than 8 bytes.
    const std::size_t characters = CharacterCount(typedName);
    if (characters < 1 || characters > kNameLength) return Refused(kNameLengthText);
    const std::optional<std::string> bytes = ExactTextToDevice(typedName);
    if (!bytes) return Refused(kNameCharactersText);

    ProgrammerCommand command;
    command.frame = FrameTo(current, kNewNameReg);
    command.frame.dlc = kNameLength;
    // Unused bytes are padded with spaces and dlc stays 8 whatever the name's length, so "PUMP"
    // gives 50 55 4D 50 20 20 20 20.
    std::fill(std::begin(command.frame.data), std::end(command.frame.data), std::uint8_t{' '});
    std::copy(bytes->begin(), bytes->end(), command.frame.data);
    command.eventText = "Name was tried to change in to:" + std::string(typedName);
    return command;
}

std::optional<std::string> ProgrammerDeviceLine(const DeviceTable& devices, std::uint8_t current) {
    // A node beyond kMaxNode can name no device, so the search is skipped.
    if (current > kMaxNode) return std::nullopt;
    std::optional<std::string> line;
    for (const DeviceEntry& device : devices) {
        // The loop goes on after a match, so if the same id appears twice, the last entry's name
        // is used.
        if (device.id == current) line = device.name + " current ID:" + std::to_string(current);
    }
    return line;
}

}  // namespace tessaline
