// Reports of the workbench core on a terminal: message boxes and error rows go to
// standard error as one line each, so standard output carries only the command's
// records. Frames go to a capture while one is attached.
#pragma once

#include <atomic>
#include <iostream>
#include <mutex>
#include <string>

#include "app/GuiCallQueue.h"
#include "app/UserPort.h"
#include "app/menus/DeviceTable.h"
#include "app/tools/FrameCapture.h"

namespace tessaline::cli {

class CliUserPort : public UserPort {
public:
    void SetDevices(const DeviceTable* devices) { devices_ = devices; }
    // Frames seen from now on go to capture; nullptr stops it. The capture outlives
    // the connection.
    void AttachCapture(FrameCapture* capture) { capture_.store(capture, std::memory_order_release); }

    void AddEvent(std::uint8_t status, std::uint8_t source, const std::string& text) override {
        if (status != kEventError) return;
        Print(SourceName(source) + ": " + text);
    }
    void SetStatusText(const std::string&) override {}
    void ShowError(const std::string& text) override {
        {
            std::lock_guard lock(lock_);
            lastError_ = text;
        }
        Print(text);
    }
    void EchoFrame(const CanFrame& frame, FrameDirection direction) override {
        if (FrameCapture* capture = capture_.load(std::memory_order_acquire)) capture->Push(frame, direction);
    }
    // The watch worker's GUI calls run on the main thread, in Session::Tick.
    void RunOnGuiThread(const std::function<void()>& call) override { guiCalls_.Run(call); }
    void RunGuiCalls() { guiCalls_.RunWaiting(); }
    void BeginShutdown() { guiCalls_.ShutDown(); }

    std::string LastError() const {
        std::lock_guard lock(lock_);
        return lastError_;
    }

private:
    void Print(const std::string& line) {
        std::lock_guard lock(lock_);
        std::cerr << "tessaline-cli: " << line << std::endl;
    }
    std::string SourceName(std::uint8_t source) const {
        if (source == kSourceUser) return "User";
        if (source == kSourceAdapter) return "USBCAN";
        const std::string name = devices_ ? DeviceName(*devices_, source) : std::string{};
        return name.empty() ? "ID " + std::to_string(source) : name;
    }

    GuiCallQueue guiCalls_;
    mutable std::mutex lock_;
    std::string lastError_;
    const DeviceTable* devices_ = nullptr;
    std::atomic<FrameCapture*> capture_{nullptr};
};

}  // namespace tessaline::cli
