// "Devices Scan": shows the scan, the choice of devices and the downloads that the
// workbench's capture procedure runs, and hands the user's choice back.
#pragma once

#include <QDialog>
#include <cstdint>
#include <vector>

#include "app/menus/DeviceTable.h"
#include "app/menus/MenuCapture.h"

class QListWidget;
class QPushButton;
class QStatusBar;

namespace tessaline {

class ScanWindow : public QDialog {
    Q_OBJECT

public:
    explicit ScanWindow(QWidget* parent = nullptr);

    // Shows what the procedure does now: hidden while it rests, the device lines and
    // both buttons while the user chooses, the status text throughout.
    void Follow(const MenuCapture& capture, const DeviceTable& devices);

signals:
    // The devices to load, in list order.
    void loadRequested(const std::vector<std::uint8_t>& ids);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;  // there is no way out but a load

private:
    void ShowChoice(const MenuCapture& capture, const DeviceTable& devices);
    void LoadAll();
    void LoadSelected();

    QListWidget* idList_;
    QPushButton* loadAll_;
    QPushButton* loadSelected_;
    QStatusBar* status_;
    std::vector<std::uint8_t> ids_;  // per line of the list
    MenuCapture::Phase shown_ = MenuCapture::Phase::Hidden;
};

}  // namespace tessaline
