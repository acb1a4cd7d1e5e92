// The "Options" and "Password Dialog" dialogs driven as the user drives them.
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "app/AtomicFile.h"
#include "app/settings/Settings.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/PasswordDialog.h"
#include "ModalDriver.h"
#include "tests/support/TempWorkDir.h"

namespace tessaline {

namespace {

// Password the tests treat as unlocking the Service level: a Window built with it enables
// rbService, and typing it into the password dialog checks rbService.
constexpr const char* kServicePassword = "PRv53wd";
// Password the tests treat as unlocking the Advanced level: a Window built with it enables both
// rbService and rbAdvanced.
constexpr const char* kAdvancedPassword = "eBxq41u";

// Looks a child widget up by its object name and type. qFatal aborts the whole test run, so a
// renamed or retyped control stops with its name instead of letting a null pointer reach a click
// or compare.
template <typename T>
T* Control(const QWidget& dialog, const char* name) {
    auto* control = dialog.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
}

// The window's part: its settings, its access level and the "Set access password"
// action, which runs the password dialog for the options dialog.
struct Window {
    // Shorthand for the common case: only the kSerialConnection entry gets a device list, built
    // from ports and configuredPort, and the connection type stays 0.
    explicit Window(const std::string& password, int level = 0, std::vector<std::string> ports = {},
                    std::optional<std::string> configuredPort = std::nullopt)
        : Window(password, level, {{kSerialConnection, {std::move(ports), std::move(configuredPort)}}}) {}
    // The requested level is capped by what the password unlocks. In the permission cases, level 2
    // with "QsDzev" leaves rbUser checked, and level 2 with kServicePassword checks rbService.
    Window(const std::string& password, int level, const std::map<int, DeviceChoice>& devices, int connectionType = 0)
        : access(password) {
        access.RequestAccessLevel(level);
        settings.connectionType = connectionType;
        // Built last because it takes references to access and settings, an ini path inside dir,
        // and the setPassword action.
        options = std::make_unique<OptionsDialog>(access, settings, dir.path() / "tessaline.ini", devices, &setPassword);
        // The lambda captures this, so the Window must stay where it was built for as long as the
        // action can fire.
        QObject::connect(&setPassword, &QAction::triggered, [this] { options->SetAccessPassword(passwordDialog); });
    }
    // Same lookup as Control, always on the options dialog.
    template <typename T>
    T* Get(const char* name) const {
        return Control<T>(*options, name);
    }

    // Temporary working directory that holds tessaline.ini; the password tests read the file back
    // with LoadSettings to see what was saved.
    testing::TempWorkDir dir;
    // Receives connectionType and maxLogRate when the dialog is accepted with OK.
    Settings settings;
    AccessControl access;
    // Handed to the options dialog. In EnterPassword, a click on Button1 opens the password
    // dialog, which this action's triggered connection runs.
    QAction setPassword{QStringLiteral("Set access password")};
    // One instance, reused by every SetAccessPassword call during a test.
    PasswordDialog passwordDialog;
    // Declared last so it is destroyed first, while the objects it references still exist.
    std::unique_ptr<OptionsDialog> options;
};

// Opens the options dialog and has act drive it; closes it without "OK" when act
// leaves it open, also when a check in act failed.
void WhileShown(Window& window, const std::function<void()>& act) {
    // exec() blocks, so the dialog can only be driven from the callback that WhenModal runs once
    // the dialog is shown. A failed QCOMPARE inside act returns from act early, and the reject
    // below still lets exec() return.
    testing::WhenModal<OptionsDialog> driver([&](OptionsDialog* dialog) {
        act();
        // Rejects only when the dialog is still open. A click on OK has already closed it, and
        // rejecting afterwards would replace the Accepted result that
        // okAppliesLevelConnectionAndLogRate checks.
        if (dialog->isVisible()) dialog->reject();
    });
    window.options->exec();
    // Fails the test when act never ran or ran more than once.
    QCOMPARE(driver.Seen(), 1);
}

// On the button's circle: a click on the empty space right of a short caption misses.
void ClickOption(QRadioButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2)); }

// Must be called while the options dialog is shown, from inside WhileShown. Passing "CancelBtn" as
// button closes the password dialog without applying the password.
void EnterPassword(Window& window, const QString& password, const char* button = "OKBtn") {
    testing::WhenModal<PasswordDialog> driver([&](PasswordDialog* dialog) {
        // Types one key at a time into the empty field, as a user would.
        QTest::keyClicks(Control<QLineEdit>(*dialog, "edPassword"), password);
        QTest::mouseClick(Control<QPushButton>(*dialog, button), Qt::LeftButton);
    });
    // The password dialog's own modal loop runs inside this click, until the driver above presses
    // its button.
    QTest::mouseClick(window.Get<QPushButton>("Button1"), Qt::LeftButton);
    QCOMPARE(driver.Seen(), 1);
}

}  // namespace

// Each private slot is run as one test case by QTEST_MAIN.
class OptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The dialog is never shown here; these checks read object names, captions, parents and
    // buddies only.
    void everyControlCarriesItsNameAndCaption() {
        Window window("QsDzev");
        QCOMPARE(window.options->windowTitle(), QStringLiteral("Options"));
        const struct {
            const char* name;
            QString caption;
        } buttons[] = {{"rbAdvanced", "Advanced"},
                       {"rbService", "Service"},
                       {"rbUser", "User"},
                       {"rbUSBCAN", "SYS-TEC USB-CAN module (black box)"},
                       {"rbDirect", "Direct USB, USBtoCAN module (gray box)"},
                       {"rbSerial", "RS232 (COM port)"}};
        for (const auto& b : buttons) QCOMPARE(window.Get<QRadioButton>(b.name)->text(), b.caption);
        QCOMPARE(window.Get<QGroupBox>("rgPermissions")->title(), QStringLiteral("Permissions"));
        QCOMPARE(window.Get<QGroupBox>("rgConnection")->title(), QStringLiteral("Connection"));
        QCOMPARE(window.Get<QGroupBox>("GroupBox1")->title(), QStringLiteral("COM port selection"));
        QCOMPARE(window.Get<QPushButton>("Button1")->text(), QStringLiteral("Set access password"));
        QCOMPARE(window.Get<QPushButton>("btOK")->text(), QStringLiteral("OK"));
        // The rate field sits directly on the dialog, not inside one of the group boxes.
        QCOMPARE(window.Get<QLineEdit>("edMaxLogRate")->parentWidget(), window.options.get());
        const auto labels = window.options->findChildren<QLabel*>();
        // The label is found by its text and its buddy, so its object name doesn't matter.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
            return label->text() == QStringLiteral("Limit records rate to log (rec/min)") &&
                   label->buddy() == window.Get<QLineEdit>("edMaxLogRate");
        }));

        PasswordDialog& password = window.passwordDialog;
        QCOMPARE(password.windowTitle(), QStringLiteral("Password Dialog"));
        QCOMPARE(password.findChild<QLabel*>()->text(),
                 QStringLiteral("Enter password for access. Wrong password will downgrade rights to the user level"));
        // As the default button, it is pressed by Enter in the password field.
        QVERIFY(Control<QPushButton>(password, "OKBtn")->isDefault());
        QCOMPARE(Control<QPushButton>(password, "CancelBtn")->text(), QStringLiteral("Cancel"));
        auto* box = Control<QLineEdit>(password, "edPassword");
        box->setText(QStringLiteral("abc"));
        // The display masks the text, one '*' per character: "abc" shows as "***".
        QCOMPARE(box->displayText(), QStringLiteral("***"));
    }

    void permissionButtonsFollowWhatThePasswordUnlocks() {
        const struct {
            const char* password;
            int storedLevel;
            bool service;
            bool advanced;
            const char* selected;
        } cases[] = {{"QsDzev", 2, false, false, "rbUser"},
                     {kServicePassword, 2, true, false, "rbService"},
                     {kAdvancedPassword, 2, true, true, "rbAdvanced"},
                     {kAdvancedPassword, 0, true, true, "rbUser"}};
        // A fresh Window for each case, because the enabled states are fixed when the dialog is
        // built.
        for (const auto& c : cases) {
            Window window(c.password, c.storedLevel);
            // rbUser is enabled for every password. The enabled state of the other two follows
            // only the password, so kAdvancedPassword with level 0 enables both while rbUser stays
            // checked.
            QCOMPARE(window.Get<QRadioButton>("rbUser")->isEnabled(), true);
            QCOMPARE(window.Get<QRadioButton>("rbService")->isEnabled(), c.service);
            QCOMPARE(window.Get<QRadioButton>("rbAdvanced")->isEnabled(), c.advanced);
            // The password is the failure message, so a failure shows which case broke.
            QVERIFY2(window.Get<QRadioButton>(c.selected)->isChecked(), c.password);
        }
    }

    void okAppliesLevelConnectionAndLogRate() {
        Window window(kAdvancedPassword);
        // Preset so the first check shows that the field is filled from settings when the dialog
        // opens.
        window.settings.maxLogRate = 12;
        QSignalSpy levelChanged(window.options.get(), &OptionsDialog::accessLevelChanged);
        QSignalSpy applied(window.options.get(), &OptionsDialog::optionsApplied);
        WhileShown(window, [&] {
            QCOMPARE(window.Get<QLineEdit>("edMaxLogRate")->text(), QStringLiteral("12"));
            // Clicks go through ClickOption so they land on the button's circle.
            ClickOption(window.Get<QRadioButton>("rbService"));
            ClickOption(window.Get<QRadioButton>("rbSerial"));
            // keyClicks appends, so the old "12" is cleared first.
            window.Get<QLineEdit>("edMaxLogRate")->clear();
            QTest::keyClicks(window.Get<QLineEdit>("edMaxLogRate"), QStringLiteral("60"));
            QTest::mouseClick(window.Get<QPushButton>("btOK"), Qt::LeftButton);
        });
        QCOMPARE(window.options->result(), int(QDialog::Accepted));
        QCOMPARE(window.access.Level(), AccessLevel::Service);
        // One level change and one apply for a single OK.
        QCOMPARE(levelChanged.size(), 1);
        QCOMPARE(applied.size(), 1);
        // In these tests rbSerial stores connection type 2 and rbDirect stores 1.
        QCOMPARE(window.settings.connectionType, 2);
        QCOMPARE(window.settings.maxLogRate, 60);
    }

    void aLogRateThatIsNoWholeNumberKeepsTheDialogOpen() {
        Window window(kAdvancedPassword);
        // Collects the text of each message box the dialog raises and closes it, so the dialog
        // stays usable for the next try.
        testing::MessageBoxCloser boxes;
        WhileShown(window, [&] {
            ClickOption(window.Get<QRadioButton>("rbAdvanced"));
            ClickOption(window.Get<QRadioButton>("rbDirect"));
            int boxesShown = 0;
            // A word, a fraction, a negative number and an empty field are all rejected.
            for (const char* text : {"abc", "1.5", "-3", ""}) {
                window.Get<QLineEdit>("edMaxLogRate")->setText(QString::fromLatin1(text));
                QTest::mouseClick(window.Get<QPushButton>("btOK"), Qt::LeftButton);
                ++boxesShown;
                // Polls for up to 5000 ms until one more message box has been recorded.
                QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts().size(), boxesShown, 5000);
                // The message starts with the rejected text in single quotes, for example "'1.5'",
                // or "''" for the empty field.
                QVERIFY2(boxes.Texts().constLast().startsWith(QStringLiteral("'%1'").arg(text)), text);
                QVERIFY(window.options->isVisible());
            }
            // Level and connection were applied before the rate was read.
            QCOMPARE(window.access.Level(), AccessLevel::Advanced);
            QCOMPARE(window.settings.connectionType, 1);
            // The rate is never stored, so it keeps the value it had, 0 here.
            QCOMPARE(window.settings.maxLogRate, 0);
        });
    }

    void theConfiguredPortIsSelectedOnlyWhenListed() {
        const std::vector<std::string> ports = {"/dev/ttyS0", "/dev/ttyUSB0", "/tmp/bench-link"};
        // The configured port is in the list, so the combo box starts on it.
        Window listed("QsDzev", 0, ports, "/dev/ttyUSB0");
        auto* list = listed.Get<QComboBox>("cbSerial");
        QCOMPARE(list->count(), 3);
        // The ports keep the order given, so the third one is at index 2.
        QCOMPARE(list->itemText(2), QStringLiteral("/tmp/bench-link"));
        QCOMPARE(list->currentText(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(listed.options->SelectedDevice(kSerialConnection), std::optional<std::string>("/dev/ttyUSB0"));

        // A configured port that is not listed, and no configured port at all, both leave nothing
        // selected.
        for (const auto& configured : {std::optional<std::string>("/dev/ttyUSB7"), std::optional<std::string>()}) {
            Window unlisted("QsDzev", 0, ports, configured);
            QCOMPARE(unlisted.Get<QComboBox>("cbSerial")->currentIndex(), -1);
            // With no selection there is no device to report until the user picks one.
            QCOMPARE(unlisted.options->SelectedDevice(kSerialConnection), std::nullopt);
            // Setting the index changes the device at once, without OK.
            unlisted.Get<QComboBox>("cbSerial")->setCurrentIndex(0);
            QCOMPARE(unlisted.options->SelectedDevice(kSerialConnection), std::optional<std::string>("/dev/ttyS0"));
        }
    }

    // Each adapter keeps its own device; only the chosen type's list shows, and
    // choosing another type shows its list instead.
    void theChosenTypeShowsItsOwnDeviceList() {
        // Serial and slcan list the same two ports but are configured with different ones, so a
        // shared selection would show up as a wrong answer.
        const std::map<int, DeviceChoice> devices = {
            {kSerialConnection, {{"/dev/ttyS0", "/dev/ttyUSB0"}, "/dev/ttyS0"}},
            {kSlcanConnection, {{"/dev/ttyS0", "/dev/ttyUSB0"}, "/dev/ttyUSB0"}},
            {kSocketCanConnection, {{"can0", "vcan0"}, "vcan0"}},
        };
        // Connection type kSlcanConnection, so rbSlcan starts checked.
        Window window("QsDzev", 0, devices, kSlcanConnection);
        QCOMPARE(window.Get<QRadioButton>("rbSlcan")->text(), QStringLiteral("slcan adapter (serial port)"));
        QCOMPARE(window.Get<QRadioButton>("rbSocketCan")->text(), QStringLiteral("SocketCAN network interface"));
        QCOMPARE(window.Get<QGroupBox>("gbSlcan")->title(), QStringLiteral("slcan port selection"));
        QCOMPARE(window.Get<QGroupBox>("gbSocketCan")->title(), QStringLiteral("SocketCAN interface"));
        QCOMPARE(window.options->SelectedDevice(kSerialConnection), std::optional<std::string>("/dev/ttyS0"));
        QCOMPARE(window.options->SelectedDevice(kSlcanConnection), std::optional<std::string>("/dev/ttyUSB0"));
        QCOMPARE(window.options->SelectedDevice(kSocketCanConnection), std::optional<std::string>("vcan0"));
        // Type 1 has no device list, so nothing is selected for it.
        QCOMPARE(window.options->SelectedDevice(1), std::nullopt);

        // Visibility can only be checked while the dialog is shown.
        WhileShown(window, [&] {
            QVERIFY(window.Get<QRadioButton>("rbSlcan")->isChecked());
            QVERIFY(window.Get<QGroupBox>("gbSlcan")->isVisible());
            QVERIFY(!window.Get<QGroupBox>("GroupBox1")->isVisible());
            QVERIFY(!window.Get<QGroupBox>("gbSocketCan")->isVisible());

            ClickOption(window.Get<QRadioButton>("rbSocketCan"));
            QVERIFY(window.Get<QGroupBox>("gbSocketCan")->isVisible());
            QVERIFY(!window.Get<QGroupBox>("gbSlcan")->isVisible());
            // Index 0 is "can0", which replaces the configured "vcan0".
            window.Get<QComboBox>("cbInterface")->setCurrentIndex(0);
            QTest::mouseClick(window.Get<QPushButton>("btOK"), Qt::LeftButton);
        });
        QCOMPARE(window.settings.connectionType, kSocketCanConnection);
        QCOMPARE(window.options->SelectedDevice(kSocketCanConnection), std::optional<std::string>("can0"));
        // The slcan choice is left as configured even though another type was applied.
        QCOMPARE(window.options->SelectedDevice(kSlcanConnection), std::optional<std::string>("/dev/ttyUSB0"));
    }

    void theServicePasswordSelectsServiceSoOkAloneRaisesTheLevel() {
        Window window("QsDzev");
        WhileShown(window, [&] {
            EnterPassword(window, QString::fromLatin1(kServicePassword));
            QVERIFY(window.Get<QRadioButton>("rbService")->isChecked());
            QVERIFY(!window.Get<QRadioButton>("rbService")->isEnabled());  // keeps its enabled state
            QTest::mouseClick(window.Get<QPushButton>("btOK"), Qt::LeftButton);
        });
        QCOMPARE(window.access.Level(), AccessLevel::Service);
        // The entered password is written to tessaline.ini.
        QCOMPARE(LoadSettings(window.dir.path() / "tessaline.ini").storedPassword, kServicePassword);
    }

    void theAdvancedPasswordEnablesTheButtonsAndAWrongOneDropsToUser() {
        Window window("QsDzev");
        QSignalSpy levelChanged(window.options.get(), &OptionsDialog::accessLevelChanged);
        WhileShown(window, [&] {
            EnterPassword(window, QString::fromLatin1(kAdvancedPassword));
            QVERIFY(window.Get<QRadioButton>("rbAdvanced")->isEnabled());
            QVERIFY(window.Get<QRadioButton>("rbService")->isEnabled());
            QVERIFY(window.Get<QRadioButton>("rbUser")->isChecked());  // the selection is unchanged
            ClickOption(window.Get<QRadioButton>("rbAdvanced"));
            QTest::mouseClick(window.Get<QPushButton>("btOK"), Qt::LeftButton);
        });
        QCOMPARE(window.access.Level(), AccessLevel::Advanced);
        // One change, from accepting the dialog with rbAdvanced checked.
        QCOMPARE(levelChanged.size(), 1);

        WhileShown(window, [&] {
            // A wrong password lowers the level at once, without OK, and emits accessLevelChanged
            // a second time.
            EnterPassword(window, QStringLiteral("guess"));
            QCOMPARE(window.access.Level(), AccessLevel::User);
            QCOMPARE(levelChanged.size(), 2);
        });
        // The wrong password is stored as well.
        QCOMPARE(LoadSettings(window.dir.path() / "tessaline.ini").storedPassword, "guess");

        // Cancel changes nothing.
        WhileShown(window, [&] {
            EnterPassword(window, QString::fromLatin1(kAdvancedPassword), "CancelBtn");
        });
        // Both the live access control and the ini file still hold "guess".
        QCOMPARE(window.access.StoredPassword(), "guess");
        QCOMPARE(LoadSettings(window.dir.path() / "tessaline.ini").storedPassword, "guess");
    }
};

}  // namespace tessaline

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tessaline::OptionsDialogTest)
#include "test_options_dialog.moc"
