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
    // Frames seen from now on go to capture; nullptr stops it. The capture outlives
    // the connection.
    void AttachCapture(FrameCapture* capture) { capture_.store(capture, std::memory_order_release); }

    void AddEvent(std::uint8_t status, std::uint8_t source, const std::string& text) override;
    void SetStatusText(const std::string&) override {}
    void ShowError(const std::string& text) override;
    void EchoFrame(const CanFrame& frame, FrameDirection direction) override {
        if (FrameCapture* capture = capture_.load(std::memory_order_acquire)) capture->Push(frame, direction);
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
    std::atomic<FrameCapture*> capture_{nullptr};
};

}  // namespace tessaline::cli
