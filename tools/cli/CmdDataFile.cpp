// get-datafile and set-datafile: a device's data file block to and from a file,
// with its check word.
#include "Commands.h"
#include "ExitStatus.h"
#include "Found.h"
#include "Report.h"
#include "Session.h"
#include "StopSignal.h"
#include "Targets.h"
#include "app/AtomicFile.h"
#include "app/InputFile.h"
#include "app/buslink/uCANwrProcess.h"
#include "app/tools/DataFileCheck.h"

namespace tessaline::cli {

namespace {

// Connects and finds the device of the scan; nullptr with status set.
const DeviceEntry* OpenDevice(Session& session, const DeviceArg& arg, const std::string& device, int& status) {
    // Connect must come first, since the lookup uses the devices its scan found; a failed connect
    // leaves its status in status and returns nullptr.
    status = session.Connect();
    if (status != kSuccess) return nullptr;
    return ScannedDevice(session, arg, device, status);
}

}  // namespace

// The access level is checked and the device argument parsed before any connection, so a refused
// or mistyped call never touches the bus.
int RunGetDataFile(const Context& context, const std::string& device, const std::string& file) {
    if (const int status = RequireLevel(context.level, AccessLevel::Service, "get-datafile")) return status;
    const auto arg = ParseDeviceArg(device);
    if (!arg) return Fail(kBadArgument, "no such device: " + device);
    Session session(context.common);
    int status = kSuccess;
    const DeviceEntry* entry = OpenDevice(session, *arg, device, status);
    if (entry == nullptr) return status;
    session.Bench().GetDataFile(entry->id);
    if (!session.RunUntilRest()) return InterruptedStatus();
    const auto& outcome = session.Bench().DataFile().Last();
    // A missing outcome and any result other than Done are both reported as kTimeout, so only a
    // finished transfer reaches the check word test.
    if (!outcome || outcome->result != TransferResult::Done) return kTimeout;
    // A block whose check word is not Valid is never written out, neither to the file nor to
    // standard output.
    if (outcome->check != DataBlockCheck::Valid) return kCheckWordError;
    const TransferBuffer& block = session.Bench().TransferBlock();
    const std::string bytes(block.begin(), block.end());
    // On standard output the block is all there is: no record follows it.
    if (file == "-") {
        PrintBytes(bytes);
        return kSuccess;
    }
    // ReplaceFileAtomically returns an error only on failure; its text becomes the message and the
    // exit status is kFileError.
    if (const auto error = ReplaceFileAtomically(file, bytes)) return Fail(kFileError, error->text);
    PrintRecord(context.common.json, {{"id", entry->id}, {"bytes", block.size()}, {"event", outcome->event.text}},
                outcome->event.text);
    return kSuccess;
}

// The file is read and its check word tested before the connection is made, so a bad file fails
// without the bus being opened.
int RunSetDataFile(const Context& context, const std::string& device, const std::string& file) {
    if (const int status = RequireLevel(context.level, AccessLevel::Service, "set-datafile")) return status;
    const auto arg = ParseDeviceArg(device);
    if (!arg) return Fail(kBadArgument, "no such device: " + device);
    // The read is bounded by kLargestUploadBlock; any failure to read, including a file beyond
    // that size, is reported as a bad argument.
    const InputFileBytes read = ReadRegularFile(file, kLargestUploadBlock);
    if (read.failure) return Fail(kBadArgument, "cannot read " + file + ": " + *read.failure);
    TransferBuffer block(read.bytes.begin(), read.bytes.end());
    if (const auto refusal = SetDataFileRefusal(CheckDataBlock(block))) return Fail(kCheckWordError, *refusal);
    Session session(context.common);
    int status = kSuccess;
    const DeviceEntry* entry = OpenDevice(session, *arg, device, status);
    if (entry == nullptr) return status;
    // The size is taken here because block is moved into SetDataFile on the next line and must not
    // be read after that.
    const std::size_t size = block.size();
    session.Bench().SetDataFile(entry->id, std::move(block));
    if (!session.RunUntilRest()) return InterruptedStatus();
    const auto& outcome = session.Bench().DataFile().Last();
    // Unlike get-datafile, only a missing outcome, TimedOut and Refused fail here; every other
    // result counts as success.
    if (!outcome || outcome->result == TransferResult::TimedOut) return kTimeout;
    if (outcome->result == TransferResult::Refused) return kRefused;
    PrintRecord(context.common.json, {{"id", entry->id}, {"bytes", size}, {"event", outcome->event.text}},
                outcome->event.text);
    return kSuccess;
}

}  // namespace tessaline::cli
