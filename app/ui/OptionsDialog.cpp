/*
 * Builds the Options dialog and applies it. The constructor lays out the permission buttons, the
 * log-rate box, the password button, the connection buttons and a framed device list for each
 * adapter type that has one, then selects what the access control and the settings hold. Checking
 * a connection button shows only that type's list. exec refills the rate box, and OK (Accept)
 * writes the level, the type and a parsed rate back and announces them; the window reads each
 * type's chosen device through SelectedDevice.
 */
#include "app/ui/OptionsDialog.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "app/ui/PasswordDialog.h"

namespace tessaline {

namespace {

// Creates a named radio button owned by parent and adds it to layout. Radio buttons with the same
// parent exclude each other, so each frame forms one group.
QRadioButton* OptionButton(const char* name, const char* caption, QWidget* parent, QLayout* layout) {
    auto* button = new QRadioButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    return button;
}

QGroupBox* Frame(const char* name, const char* caption, QWidget* parent) {
    auto* frame = new QGroupBox(QString::fromLatin1(caption), parent);
    frame->setObjectName(QString::fromLatin1(name));
    return frame;
}

// A log rate is a whole number of records per minute, 0 meaning no limit.
std::optional<int> ParseLogRate(const QString& text) {
    // The trimmed text must parse whole. "120" gives 120 and " 0 " gives 0 (no limit), while "",
    // "12x", "1.5", "-5", "+5" or a value beyond int give no rate.
    const std::string digits = text.trimmed().toStdString();
    int rate = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, rate);
    if (digits.empty() || error != std::errc() || stop != end || rate < 0) return std::nullopt;
    return rate;
}

}  // namespace

OptionsDialog::OptionsDialog(AccessControl& access, Settings& settings, std::filesystem::path settingsFile,
                             const std::map<int, DeviceChoice>& devices, QAction* setPassword, QWidget* parent)
    : QDialog(parent), access_(access), settings_(settings), settingsFile_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("OptionsForm"));
    setWindowTitle(QStringLiteral("Options"));
    setModal(true);

    auto* permissions = Frame("rgPermissions", "Permissions", this);
    auto* permissionLayout = new QVBoxLayout(permissions);
    advanced_ = OptionButton("rbAdvanced", "Advanced", permissions, permissionLayout);
    service_ = OptionButton("rbService", "Service", permissions, permissionLayout);
    user_ = OptionButton("rbUser", "User", permissions, permissionLayout);

    auto* logRateLabel = new QLabel(QStringLiteral("Limit records rate to log (rec/min)"), this);
    maxLogRate_ = new QLineEdit(this);
    maxLogRate_->setObjectName(QStringLiteral("edMaxLogRate"));
    logRateLabel->setBuddy(maxLogRate_);

    auto* passwordButton = new QPushButton(QStringLiteral("Set access password"), this);
    passwordButton->setObjectName(QStringLiteral("Button1"));
    // Not auto-default, so Enter in the dialog goes to OK, the default button, and not to this
    // one.
    passwordButton->setAutoDefault(false);
    // With no action given, the button stays unconnected and does nothing.
    if (setPassword != nullptr) connect(passwordButton, &QPushButton::clicked, setPassword, &QAction::trigger);

    auto* connection = Frame("rgConnection", "Connection", this);
    auto* connectionLayout = new QVBoxLayout(connection);
    connection_[0] = OptionButton("rbUSBCAN", "SYS-TEC USB-CAN module (black box)", connection, connectionLayout);
    connection_[1] = OptionButton("rbDirect", "Direct USB, USBtoCAN module (gray box)", connection, connectionLayout);
    connection_[2] = OptionButton("rbSerial", "RS232 (COM port)", connection, connectionLayout);
    connection_[3] = OptionButton("rbSlcan", "slcan adapter (serial port)", connection, connectionLayout);
    connection_[4] = OptionButton("rbSocketCan", "SocketCAN network interface", connection, connectionLayout);
    // These are connected before any button is checked, so checking the configured type below
    // already shows its list.
    for (int type = 0; type < kConnectionTypes; ++type) {
        connect(connection_[type], &QRadioButton::toggled, this, [this, type](bool on) {
            if (on) ShowDeviceListOf(type);
        });
    }

    // Only these three types get a device list; any other connection type has no entry in
    // deviceLists_ and shows no list.
    const struct {
        int type;
        const char* frameName;
        const char* caption;
        const char* listName;
    } deviceLists[] = {{kSerialConnection, "GroupBox1", "COM port selection", "cbSerial"},
                       {kSlcanConnection, "gbSlcan", "slcan port selection", "cbSlcan"},
                       {kSocketCanConnection, "gbSocketCan", "SocketCAN interface", "cbInterface"}};
    auto* right = new QVBoxLayout;
    right->addWidget(connection);
    for (const auto& d : deviceLists) {
        auto* frame = Frame(d.frameName, d.caption, this);
        auto* list = new QComboBox(frame);
        list->setObjectName(QString::fromLatin1(d.listName));
        (new QVBoxLayout(frame))->addWidget(list);
        right->addWidget(frame);
        deviceLists_[d.type] = {frame, list};
        const auto choice = devices.find(d.type);
        if (choice == devices.end()) continue;
        for (const std::string& device : choice->second.devices) list->addItem(QString::fromStdString(device));
        // Filling a list selects its first entry; only the configured device may be selected.
        const auto& configured = choice->second.configured;
        // findText gives -1 when the configured device is not listed, which leaves the list with
        // no selection, as does having no configured device; SelectedDevice then gives none.
        list->setCurrentIndex(configured ? list->findText(QString::fromStdString(*configured)) : -1);
    }
    right->addStretch();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &OptionsDialog::Accept);

    auto* left = new QVBoxLayout;
    left->addWidget(permissions);
    left->addWidget(logRateLabel);
    left->addWidget(maxLogRate_);
    left->addWidget(passwordButton);
    left->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);

    // Levels above what the stored password allows are greyed out; User stays available.
    const AccessLevel max = access_.MaxLevel();
    service_->setEnabled(max >= AccessLevel::Service);
    advanced_->setEnabled(max >= AccessLevel::Advanced);
    PermissionButton(access_.Level())->setChecked(true);
    if (settings_.connectionType >= 0 && settings_.connectionType < kConnectionTypes)
        connection_[settings_.connectionType]->setChecked(true);
    // Called even when a toggle has already done it: with no button checked this gets -1 and hides
    // every device frame, which start out visible.
    ShowDeviceListOf(CheckedConnection());
}

int OptionsDialog::CheckedConnection() const {
    for (int type = 0; type < kConnectionTypes; ++type) {
        if (connection_[type]->isChecked()) return type;
    }
    return -1;
}

// Shows the frame whose type matches and hides the rest; a type with no list, or -1, hides all of
// them.
void OptionsDialog::ShowDeviceListOf(int connectionType) {
    for (const auto& [type, list] : deviceLists_) list.first->setVisible(type == connectionType);
}

// User is also the fallback for any level the switch does not name.
QRadioButton* OptionsDialog::PermissionButton(AccessLevel level) const {
    switch (level) {
        case AccessLevel::Service: return service_;
        case AccessLevel::Advanced: return advanced_;
        case AccessLevel::User: break;
    }
    return user_;
}

int OptionsDialog::exec() {
    // Refilled on every opening, so an invalid entry left in the box after Esc is replaced by the
    // stored rate.
    maxLogRate_->setText(QString::number(settings_.maxLogRate));
    return QDialog::exec();
}

std::optional<std::string> OptionsDialog::SelectedDevice(int connectionType) const {
    const auto list = deviceLists_.find(connectionType);
    // None for a type without a list, and for a list with no selection, such as an empty one or
    // one whose configured device was missing.
    if (list == deviceLists_.end() || list->second.second->currentIndex() < 0) return std::nullopt;
    return list->second.second->currentText().toStdString();
}

void OptionsDialog::Accept() {
    // The highest checked level wins; the buttons exclude each other, so at most one is checked
    // anyway.
    const AccessLevel chosen = advanced_->isChecked()  ? AccessLevel::Advanced
                               : service_->isChecked() ? AccessLevel::Service
                                                       : AccessLevel::User;
    if (access_.RequestAccessLevel(static_cast<int>(chosen))) emit accessLevelChanged();
    if (const int type = CheckedConnection(); type >= 0) settings_.connectionType = type;

    const auto rate = ParseLogRate(maxLogRate_->text());
    // Stored before it is announced: whoever follows the announcement reads the new rate.
    if (rate) settings_.maxLogRate = *rate;
    emit optionsApplied();
    // An invalid rate still lets the level and type above stand and be announced, but it keeps the
    // dialog open with an error until a valid rate is entered.
    if (!rate) {
        QMessageBox::critical(this, QStringLiteral("Error"),
                              QStringLiteral("'%1' is not a valid rate: enter 0 (no limit) or a whole number of records "
                                             "per minute")
                                  .arg(maxLogRate_->text()),
                              QMessageBox::Ok);
        return;
    }
    accept();
}

void OptionsDialog::SetAccessPassword(PasswordDialog& dialog) {
    // Cancel leaves the stored password, the level and the buttons as they were.
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string password = dialog.Password();
    // A failed save is reported, but the password is still tried for this session.
    if (const auto error = SaveStoredPassword(settingsFile_, password))
        QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(error->text), QMessageBox::Ok);
    if (access_.EnterPassword(password)) emit accessLevelChanged();
    // Unlocking Service checks its button; unlocking Advanced enables both upper buttons and
    // leaves the current choice alone.
    if (access_.MaxLevel() == AccessLevel::Service) service_->setChecked(true);
    if (access_.MaxLevel() == AccessLevel::Advanced) {
        advanced_->setEnabled(true);
        service_->setEnabled(true);
    }
}

}  // namespace tessaline
