// TFrmDebug, the "CAN debugger" window: the most recent frames sent and received, one
// line each, newest at the top, while "Add to list" is ticked; three hexadecimal
// masks narrow them to one source, destination and register.
//
// ShowFrame runs on the thread that handles the frame, the driver's receive thread
// among them, and must not slow it down: with "Add to list" clear it returns after
// one load, and while capturing it only keeps a copy of the frame in a ring as long
// as the list. The GUI thread lists what the ring holds once per display frame, so a
// saturated bus costs it at most 60 formatted lines per display frame.
#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "app/tools/FrameMasks.h"
#include "app/ui/GuiUserPort.h"

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace tessaline {

class FrameDebugger final : public QDialog, public FrameMonitor {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 60;
    static constexpr int kListingPeriodMs = 16;

    explicit FrameDebugger(QWidget* parent = nullptr);

    // Any thread.
    void ShowFrame(const CanFrame& frame, FrameDirection direction) override;

    // Clears "Add to list"; the frames kept so far are still listed.
    void StopCapturing();
    // Lists the frames kept since the last listing; the window's timer calls it.
    void ListKeptFrames();
    FrameMasks Masks() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct KeptFrame {
        CanFrame frame;
        FrameDirection direction;
    };

    void ApplyMasks();
    void SetCapturing(bool on);

    QCheckBox* addToList_;
    QLineEdit* destination_;
    QLineEdit* source_;
    QLineEdit* regId_;
    QListWidget* list_;
    QTimer listingTimer_;
    bool placed_ = false;

    // Read by every reporting thread, written by the GUI thread.
    std::atomic<bool> capturing_{false};
    std::atomic<std::uint32_t> masks_{0};  // PackedMasks

    std::mutex keptLock_;
    std::array<KeptFrame, kMaxLines> kept_{};  // a ring, under keptLock_
    std::size_t keptNext_ = 0;                  // under keptLock_
    std::size_t keptCount_ = 0;                 // under keptLock_
};

}  // namespace tessaline
