// get and set: one register by device and register, as the value editor shows and
// writes it. set shows the value the device holds after the write, read back.
#include <optional>

#include "Commands.h"
#include "ExitStatus.h"
#include "Found.h"
#include "Report.h"
#include "Session.h"
#include "Targets.h"
#include "app/browse/ValueEditor.h"
#include "app/menus/Rights.h"
#include "app/menus/ValueCodec.h"
#include "app/menus/ValueText.h"

namespace tessaline::cli {

namespace {

// Checks both arguments before anything is sent, then connects, loads the device's
// menu and finds the register; nullptr with status set.
MenuItemType* OpenRegister(Session& session, const std::string& device, const std::string& reg, int& status) {
    const auto deviceArg = ParseDeviceArg(device);
    if (!deviceArg) {
        status = Fail(kBadArgument, "no such device: " + device + " (an ID from 0 to 63 or a name of 1 to 8 characters)");
        return nullptr;
    }
    const auto regArg = ParseRegisterArg(reg);
    if (!regArg) {
        status = Fail(kBadArgument, "no such register: " + reg + " (a number from 0 to 127 or a name)");
        return nullptr;
    }
    status = session.Connect();
    if (status != kSuccess) return nullptr;
    const DeviceEntry* entry = ScannedDevice(session, *deviceArg, device, status);
    if (entry == nullptr) return nullptr;
    status = session.Load({entry->id});
    if (status != kSuccess) return nullptr;
    return LoadedRegister(session, entry->id, device, *regArg, reg, status);
}

std::string WithUnit(const MenuItemType& item, const TaggedValue& value) {
    const std::string text = ValueText(item, value);
    return item.unit.empty() ? text : text + ' ' + item.unit;
}

void PrintValue(const Context& context, const MenuItemType& item, const TaggedValue& value, bool limited) {
    nlohmann::json record = {{"id", item.deviceId},   {"device", TrimmedName(item.deviceName)},
                             {"register", item.regId}, {"name", item.name},
                             {"value", ValueText(item, value)}, {"unit", item.unit}};
    if (limited) record["limited"] = true;
    PrintRecord(context.common.json, record, WithUnit(item, value));
}

// The value as the register holds it once written: its type's bytes decoded again.
TaggedValue AsWritten(const MenuItemType& item) {
    const EncodedValue bytes = EncodeValue(item);
    return DecodeValue(item.type, std::span(bytes.bytes, bytes.length));
}

}  // namespace

int RunGet(const Context& context, const std::string& device, const std::string& reg) {
    Session session(context.common);
    int status = kSuccess;
    MenuItemType* item = OpenRegister(session, device, reg, status);
    if (item == nullptr) return status;
    if (!IsVisibleAt(item->rights, context.level)) {
        return Fail(kAccessLevel, "register " + reg + " is not shown at this access level");
    }
    if (const int read = session.Read({item}); read != kSuccess) return read;
    PrintValue(context, *item, item->Value(), false);
    return kSuccess;
}

int RunSet(const Context& context, const std::string& device, const std::string& reg, const std::string& value,
           bool program) {
    Session session(context.common);
    int status = kSuccess;
    MenuItemType* item = OpenRegister(session, device, reg, status);
    if (item == nullptr) return status;
    if (!IsWritableAt(item->rights, context.level)) {
        return Fail(kAccessLevel, "register " + reg + " may not be written at this access level");
    }
    if (program && (item->rights & rights::Nonvolatile) == 0) {
        return Fail(kBadArgument, "register " + reg + " cannot be programmed into nonvolatile memory");
    }
    // Written even when it equals the value the menu gave: the device may hold another.
    const EditorEntry entry = session.Bench().WriteValue(*item, value, program, Workbench::SameValue::Send);
    if (entry.outcome != EditorEntry::Outcome::Write) {
        return Fail(kBadArgument, "'" + value + "' is not a valid value for " + item->name);
    }
    const TaggedValue written = AsWritten(*item);

    // Only this register is asked for; what the device then sends is what it holds.
    const int read = session.Read({item});
    if (IsInterruption(read)) return read;
    if (read != kSuccess) {
        return Fail(kTimeout, "device " + device + " did not send register " + reg + " back after the write");
    }
    const TaggedValue held = item->Value();
    if (held != written) return Fail(kRefused, "the device kept " + WithUnit(*item, held));
    // A number beyond the range, a text too long or with characters the device has
    // none for: what was typed is not what the register holds.
    const auto* heldText = std::get_if<std::string>(&held);
    const bool limited = entry.limited || (heldText != nullptr && *heldText != value);
    if (limited) Note("the register holds " + WithUnit(*item, held) + ", not " + value + ": the value was limited");
    PrintValue(context, *item, held, limited);
    return kSuccess;
}

}  // namespace tessaline::cli
