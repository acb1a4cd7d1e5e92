// Reports of the workbench core on a terminal: every line goes to standard error,
// so standard output carries only the command's records. Error rows and message
// boxes become one line each, device error reports "note:" lines; the progress
// bar is cleared before any of them. Texts that the command reports itself, with
// the device named (a menu list that did not arrive or failed its check), are left
// to it. Frames go to a capture while one is attached.
#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "Progress.h"
#include "annotated_mutex.h"
#include "app/GuiCallQueue.h"
#include "app/ErrItemType.h"
#include "app/UserPort.h"
#include "app/menus/DeviceTable.h"
#include "app/tools/FrameCapture.h"

namespace tessaline::cli {

class CliUserPort : public UserPort {
public:
    // The workbench's device table and error list, to name devices and to tell a
    // device's error report from other rows.
    void SetTables(const DeviceTable* devices, const ErrorItemList* errors) {
        devices_ = devices;
        errors_ = errors;
    }
    // What the driver's texts are about: the port, interface or library; and what
    // to say instead of the driver's text for a library that cannot be loaded.
    void SetAdapter(std::string name, std::string loadFailure);
    // Device error reports as notes (the default), or not at all for a command
    // that prints them as its records.
    void ShowDeviceErrors(bool show) { showDeviceErrors_ = show; }
    // Frames seen from now on go to capture; nullptr stops it. Once it returns, no
    // frame is still on its way into the previous capture, which may then go.
    void AttachCapture(FrameCapture* capture) EXCLUDES(captureLock_) {
        ucan::MutexLock lock(captureLock_);
        capture_ = capture;
    }

    void AddEvent(std::uint8_t status, std::uint8_t source, const std::string& text) override;
    void SetStatusText(const std::string&) override {}
    void ShowError(const std::string& text) override;
    // On the link's writer and the driver's receive thread; Push only stores.
    void EchoFrame(const CanFrame& frame, FrameDirection direction) override EXCLUDES(captureLock_) {
        ucan::MutexLock lock(captureLock_);
        if (capture_ != nullptr) capture_->Push(frame, direction);
    }
    // The watch worker's GUI calls run on the main thread, in Session::Tick.
    void RunOnGuiThread(const std::function<void()>& call) override { guiCalls_.Run(call); }
    void RunGuiCalls() { guiCalls_.RunWaiting(); }
    bool WaitForGuiCall(std::chrono::milliseconds timeout) { return guiCalls_.WaitForCall(timeout); }
    void BeginShutdown() { guiCalls_.ShutDown(); }

    void ShowProgress(const std::string& label, std::size_t done, std::size_t total);
    void ClearProgress();

    // Whether a line with text has been printed, so a command does not say it twice.
    bool Shown(const std::string& text) const;

private:
    void Print(const std::string& line);
    std::string SourceName(std::uint8_t source) const;
    bool IsErrorReport(std::uint8_t source, const std::string& text) const;

    GuiCallQueue guiCalls_;
    // One lock for every line on standard error and the progress bar among them.
    mutable std::mutex lock_;
    Progress progress_;
    std::set<std::string> shown_;
    std::string adapterName_;
    std::string loadFailure_;
    std::atomic<bool> showDeviceErrors_{true};
    const DeviceTable* devices_ = nullptr;
    const ErrorItemList* errors_ = nullptr;
    ucan::Mutex captureLock_;
    FrameCapture* capture_ GUARDED_BY(captureLock_) = nullptr;
};

}  // namespace tessaline::cli
