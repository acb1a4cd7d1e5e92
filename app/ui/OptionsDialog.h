// "Options": access level, connection type, the serial port of CORVANE.INI and the
// watch log's rate limit.
#pragma once

#include <QDialog>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/AccessLevel.h"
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
    // selected, the serial port list is filled and CORVANE.INI's port selected when
    // listed. "Set access password" triggers setPassword. access and settings are
    // the window's and must outlive the dialog; a password entered is saved into
    // settingsFile.
    OptionsDialog(AccessControl& access, Settings& settings, std::filesystem::path settingsFile,
                  const std::vector<std::string>& serialPorts, const std::optional<std::string>& configuredPort,
                  QAction* setPassword, QWidget* parent = nullptr);

    // Shows the dialog modally with the current log rate.
    int exec() override;

    // The port the list shows, to be written into CORVANE.INI at close; none when no
    // port is selected, and CORVANE.INI is then left alone.
    std::optional<std::string> SelectedPort() const;

    // "Set access password": asks with dialog; an entered password is saved and
    // becomes the stored one, and the level is requested again.
    void SetAccessPassword(PasswordDialog& dialog);

signals:
    // The access level changed: the window shows the new level.
    void accessLevelChanged();
    // "OK" applied the level and the connection type: the watch menu is updated.
    void optionsApplied();

private:
    void Accept();
    QRadioButton* PermissionButton(AccessLevel level) const;

    AccessControl& access_;
    Settings& settings_;
    std::filesystem::path settingsFile_;
    QRadioButton* advanced_;
    QRadioButton* service_;
    QRadioButton* user_;
    QRadioButton* connection_[3];
    QLineEdit* maxLogRate_;
    QComboBox* serialPort_;
};

}  // namespace tessaline
