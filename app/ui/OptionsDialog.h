// "Options": access level, connection type, the device of the chosen adapter (the
// serial port of CORVANE.INI or SLCAN.INI, the interface of SOCKCAN.INI) and the
// watch log's rate limit.
#pragma once

#include <QDialog>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/AccessLevel.h"
#include "app/adapters/DeviceChoices.h"
#include "app/settings/Settings.h"

class QAction;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace tessaline {

class PasswordDialog;

class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    // Created once, after the settings are loaded: the permission buttons are enabled
    // by what the stored password unlocks, the level and the connection type are
    // selected, each adapter's device list is filled and the device its file names
    // selected when listed; only the list of the chosen type shows. "Set access
    // password" triggers setPassword. access and settings are the window's and must
    // outlive the dialog; a password entered is saved into settingsFile.
    OptionsDialog(AccessControl& access, Settings& settings, std::filesystem::path settingsFile,
                  const std::map<int, DeviceChoice>& devices, QAction* setPassword, QWidget* parent = nullptr);

    // Shows the dialog modally with the current log rate.
    int exec() override;

    // The device connectionType's list shows, to be written into its file at
    // close; none when none is selected, and the file is then left alone.
    std::optional<std::string> SelectedDevice(int connectionType) const;

    // "Set access password": asks with dialog; an entered password is saved and
    // becomes the stored one, and the level is requested again.
    void SetAccessPassword(PasswordDialog& dialog);

signals:
    // The access level changed: the window shows the new level.
    void accessLevelChanged();
    // "OK" applied the level, the connection type and a valid log rate: the watch
    // menu and the log follow.
    void optionsApplied();

private:
    void Accept();
    QRadioButton* PermissionButton(AccessLevel level) const;
    int CheckedConnection() const;
    void ShowDeviceListOf(int connectionType);

    AccessControl& access_;
    Settings& settings_;
    std::filesystem::path settingsFile_;
    QRadioButton* advanced_;
    QRadioButton* service_;
    QRadioButton* user_;
    static constexpr int kConnectionTypes = 5;
    QRadioButton* connection_[kConnectionTypes];
    QLineEdit* maxLogRate_;
    // By connection type: the frame of its device list, and the list.
    std::map<int, std::pair<QWidget*, QComboBox*>> deviceLists_;
};

}  // namespace tessaline
