// The workbench window as a user drives it: start, settings and access levels,
// connecting with and without an adapter, the scan and the choice of devices, the
// tree, the value editor, disconnecting and refreshing, against the virtual bench
// through libcorvane.so.
#include <signal.h>
#include <sys/stat.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QFileDialog>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "BenchSession.h"
#include "ModalDriver.h"
#include "WindowDriving.h"
#include "RegisterValue.h"
#include "VirtualBus.h"
#include "app/buslink/DriverLibrary.h"
#include "app/menus/CsvFile.h"
#include "app/menus/CsvWriter.h"
#include "app/menus/ValueConvert.h"
#include "app/menus/ValueText.h"
#include "app/settings/Settings.h"
#include "app/settings/SettingsLocation.h"
#include "app/ui/AboutBox.h"
#include "app/ui/DeviceTree.h"
#include "app/ui/MainStatusBar.h"
#include "app/ui/MainWindow.h"
#include "tests/support/TempWorkDir.h"
#include "app/ui/OptionsDialog.h"
#include "app/ui/PasswordDialog.h"
#include "app/ui/ProcessSetup.h"
#include "app/ui/ProgramVersion.h"
#include "app/ui/QuitOnSignals.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using namespace testing::window;
using testing::MessageBoxCloser;
using testing::TempWorkDir;
using testing::WhenModal;
using Phase = Workbench::Phase;

constexpr const char* kAdvancedPassword = "eBxq41u";

QLineEdit* Edit(QWidget& window) { return Child<QLineEdit>(window, "Edit"); }
QString LabelText(QWidget& window, const char* name) { return Child<QLabel>(window, name)->text(); }
QWidget* ScanWindowOf(QWidget& window) { return Child<QWidget>(window, "MenuForm"); }

// Chooses file in the "Offline: Load CSV" dialog.
void LoadCsvFile(QWidget& window, const fs::path& file) {
    WhenModal<QFileDialog> dialog([&](QFileDialog* d) {
        d->selectFile(QString::fromStdString(file.string()));
        QMetaObject::invokeMethod(d, "accept");
    });
    Action(window, "LoadCSV")->trigger();
    QCOMPARE(dialog.Seen(), 1);
}

// Which menu entries are enabled, in the order of the list below.
const char* const kEntries[] = {"Connect",  "Disconnect1", "Data",       "GetMenu1",    "SaveCSV",  "Getdatafile1",
                                "Setdatafile1", "LoadCSV", "Tools1",     "Debugger",    "IDprogrammer1", "Watch1",
                                "urnON1",   "LogtoFile1",  "Clearlog1",  "Showactive1", "ListAll",  "Options1",
                                "mShowHelp", "mAbout"};

QString EnabledEntries(QWidget& window) {
    QStringList enabled;
    for (const char* name : kEntries) {
        if (Action(window, name)->isEnabled()) enabled << QString::fromLatin1(name);
    }
    return enabled.join(QLatin1Char(' '));
}

const QString kDisconnectedEntries =
    QStringLiteral("Connect Data LoadCSV LogtoFile1 Clearlog1 Showactive1 ListAll Options1 mShowHelp mAbout");
const QString kConnectedUserEntries = QStringLiteral(
    "Disconnect1 Data GetMenu1 SaveCSV Tools1 Watch1 urnON1 LogtoFile1 Clearlog1 Showactive1 ListAll Options1 "
    "mShowHelp mAbout");

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    static std::optional<bench::RegisterValue> BenchValue(testing::BenchSession& session, std::uint8_t reg) {
        return session.OnBus([&](bench::VirtualBus& bus) { return bus.DeviceAt(7)->Value(reg, bench::BenchTime{0}); });
    }

    // Returns, holding the GUI thread, once the watch worker has matched a new answer
    // of the current register (reg on device 7) that no GUI update has shown yet: a
    // new value is set on the bench and asked for during an update, and the worker
    // has about 100 ms until its next one. Tried again when the answer comes too late.
    static bool HoldWithAnswerPending(MainWindow& window, testing::BenchSession& session, std::uint8_t reg) {
        const MenuItemType* item = window.Bench().CurrentItem();
        for (std::int64_t value = 1200; value < 1210; ++value) {
            bool set = false;
            const auto listener = window.Bench().OnMonitorUpdate([&] {
                if (set) return;
                session.OnBus([&](bench::VirtualBus& bus) { bus.DeviceAt(7)->SetValue(reg, bench::RegisterValue(value)); });
                // Asked at once rather than at the next listen period, which may come
                // just after the worker's next update.
                window.Bench().StartListening(*window.Bench().CurrentItem());
                set = true;
            });
            QElapsedTimer waited;
            waited.start();
            while (!set && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            window.Bench().RemoveMonitorListener(listener);
            QElapsedTimer held;
            held.start();
            // Polled without serving events, leaving the processor to the bench and the worker.
            while (ToInteger(item->Value()) != value && held.elapsed() < 1000)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (ToInteger(item->Value()) == value) return true;
        }
        return false;
    }

    // Types into the edit box as the user does and presses Enter.
    static void TypeAndEnter(QWidget& window, const QString& text) {
        QLineEdit* edit = Edit(window);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

private slots:
    void initTestCase() { FixNumberFormat(); }

    void startsDisconnectedWithTheVersionAndDefaults() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        auto window = OpenWindow(folder.path());
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessaline"));
        QCOMPARE(NodeCount(Tree(*window)), 1);
        QCOMPARE(RootText(Tree(*window), 0), QStringLiteral("Not connected"));
        QCOMPARE(LabelText(*window, "STlabel"), QStringLiteral("Not connected"));
        QCOMPARE(Edit(*window)->text(), QStringLiteral("0"));
        QCOMPARE(VersionText(2, 3), QStringLiteral("V2.03"));
        // The project's version 0.1 (CMakeLists.txt) as the window shows it.
        QCOMPARE(LabelText(*window, "VersionText"), QStringLiteral("V0.01"));
        QCOMPARE(EnabledEntries(*window), kDisconnectedEntries);
        QVERIFY(!Child<QWidget>(*window, "btEnter")->isVisible());
        QCOMPARE(Action(*window, "InsertWatch")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
        QCOMPARE(Action(*window, "mShowHelp")->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(Action(*window, "Connect")->statusTip(), QStringLiteral("Connects to CAN"));
        QCOMPARE(window->size(), QSize(674, 391));
        // Nothing measured yet; a menu entry's hint leaves the panels in view.
        QCOMPARE(Child<MainStatusBar>(*window, "StatusBar")->LoadText(), QString());
        Action(*window, "Connect")->showStatusText(window->menuBar());
        QCOMPARE(window->statusBar()->currentMessage(), QString());
        QVERIFY(Child<QWidget>(*window, "BusStatusPanel")->isVisible());
        QVERIFY(Child<QWidget>(*window, "BusLoadPanel")->isVisible());
        QCOMPARE(QLocale().toString(1234.5), QStringLiteral("1234.5"));

        QString aboutVersion;
        WhenModal<AboutBox> about([&](AboutBox* box) {
            aboutVersion = box->findChild<QLabel*>(QStringLiteral("Version"))->text();
            box->accept();
        });
        Action(*window, "mAbout")->trigger();
        QCOMPARE(aboutVersion, QStringLiteral("Version ") + LabelText(*window, "VersionText").mid(1));
        // What "Show help" opens lies next to the program.
        QVERIFY(fs::exists(ProgramFolder() / "manual" / "index.html"));
    }

    void closingSavesTheSettingsAndCorvanePort_data() {
        QTest::addColumn<bool>("portPresent");
        QTest::newRow("configured port present") << true;
        QTest::newRow("configured port missing") << false;
    }

    // A missing file gives the defaults and is created at close; a stored level
    // above what the password allows starts at User and is saved so; CORVANE.INI's
    // port comes back as it was, and is not touched when the port is gone.
    void closingSavesTheSettingsAndCorvanePort() {
        QFETCH(bool, portPresent);
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        const fs::path port = folder.path() / "ttyBENCH";
        if (portPresent) WriteFile(port, "");
        const fs::path corvane = folder.path() / kCorvaneFileName;
        const std::string corvaneText = "[init]\r\nport=\\\\.\\" + port.string() + "\r\nbaudrate=115200\r\n";
        WriteFile(corvane, corvaneText);
        QRect screen;
        {
            auto window = OpenWindow(folder.path());
            QCOMPARE(window->Level(), AccessLevel::User);
            screen = window->screen()->availableGeometry();
            window->close();
        }
        const Settings saved = LoadSettings(folder.path() / kSettingsFileName);
        QVERIFY(fs::exists(folder.path() / kSettingsFileName));
        QCOMPARE(saved.accessLevel, 0);
        QCOMPARE(saved.connectionType, 0);
        // The default place, moved in as far as a small screen needs.
        QCOMPARE(saved.window.left, std::min(150, screen.x() + screen.width() - 674));
        QCOMPARE(saved.window.top, std::min(150, screen.y() + screen.height() - 391));
        QCOMPARE(ReadAdapterDevice(folder.path(), kSerialConnection), std::optional<std::string>(port.string()));
        if (!portPresent) QCOMPARE(ReadFile(corvane), corvaneText);
        if (portPresent) QVERIFY(ReadFile(corvane).find("baudrate=115200") != std::string::npos);

        WriteFile(folder.path() / kSettingsFileName, "[Permisions]\nCurrent=2\n[Password]\nPermissions=QsDzev\n");
        {
            auto window = OpenWindow(folder.path());
            QCOMPARE(window->Level(), AccessLevel::User);
            QCOMPARE(window->windowTitle(), QStringLiteral("Tessaline"));
            QVERIFY(!Action(*window, "Debugger")->isEnabled());
            window->close();
        }
        QCOMPARE(LoadSettings(folder.path() / kSettingsFileName).accessLevel, 0);
    }

    void theAdvancedPasswordStartsAdvancedAndAWrongOneDropsToUser() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        WriteFile(folder.path() / kSettingsFileName,
                  std::string("[Permisions]\nCurrent=2\n[Password]\nPermissions=") + kAdvancedPassword + "\n");
        auto window = OpenWindow(folder.path());
        QCOMPARE(window->Level(), AccessLevel::Advanced);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessaline. Advanced mode."));
        QVERIFY(Action(*window, "Debugger")->isEnabled());
        QVERIFY(Action(*window, "IDprogrammer1")->isEnabled());

        WhenModal<PasswordDialog> password([](PasswordDialog* dialog) {
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("edPassword")), QStringLiteral("guess"));
            dialog->accept();
        });
        WhenModal<OptionsDialog> options([](OptionsDialog* dialog) {
            dialog->findChild<QPushButton*>(QStringLiteral("Button1"))->click();  // returns once the password is in
            dialog->reject();
        });
        Action(*window, "Options1")->trigger();
        QCOMPARE(password.Seen(), 1);
        QCOMPARE(window->Level(), AccessLevel::User);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessaline. User mode."));
        QVERIFY(!Action(*window, "Debugger")->isEnabled());
        QCOMPARE(LoadSettings(folder.path() / kSettingsFileName).storedPassword, std::string("guess"));
    }

    // A settings folder that cannot hold files: the window starts with the defaults,
    // says so in the event list, and says at close that nothing was saved.
    void anUnusableSettingsFolderIsReportedInTheWindow() {
        const TempWorkDir scratch(TempWorkDir::Mode::Stay);
        WriteFile(scratch.path() / "a-file", "");
        const fs::path folder = scratch.path() / "a-file" / "settings";
        auto window = OpenWindow(folder);
        QCOMPARE(window->Level(), AccessLevel::User);
        const auto rows = EventRows(*window);
        QCOMPARE(rows.size(), std::size_t{1});
        QVERIFY2(rows.front().message.startsWith(QStringLiteral("Settings cannot be saved in ") +
                                                 QString::fromStdString(folder.string())),
                 qPrintable(rows.front().message));
        QCOMPARE(rows.front().source, QStringLiteral("User:255"));

        MessageBoxCloser boxes;
        window->close();
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts().front().contains(QStringLiteral("tessaline.ini")), qPrintable(boxes.Texts().front()));
        QCOMPARE(boxes.Icons().front(), QMessageBox::Critical);
    }

    // A damaged settings file neither hides the window nor sets values out of range.
    void aDamagedSettingsFileStartsAVisibleWindow() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        WriteFile(folder.path() / kSettingsFileName,
                  "[WindowPosition]\nLeft=-5000\nWidth=99999\n[LogToFile]\nMaxRate=-3\n");
        auto window = OpenWindow(folder.path());
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY2(screen.contains(QRect(window->pos(), window->size())),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window->x()).arg(window->y()).arg(window->width()).arg(window->height())));
        QCOMPARE(window->width(), 674);
        QCOMPARE(window->Bench().MaxLogRate(), 0);
    }

    // "OK" gives the watch log the new rate at once, not at the next "OK".
    void theNewLogRateReachesTheLogOnTheFirstOk() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        auto window = OpenWindow(folder.path());
        QCOMPARE(window->Bench().MaxLogRate(), 0);
        WhenModal<OptionsDialog> options([](OptionsDialog* dialog) {
            auto* rate = dialog->findChild<QLineEdit*>(QStringLiteral("edMaxLogRate"));
            rate->selectAll();
            QTest::keyClicks(rate, QStringLiteral("30"));
            dialog->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
        });
        Action(*window, "Options1")->trigger();
        QCOMPARE(options.Seen(), 1);
        QCOMPARE(window->Bench().MaxLogRate(), 30);
    }

    void aSignalClosesTheWindowAndSavesTheSettings_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("usableFolder");
        QTest::newRow("SIGINT") << SIGINT << true;
        QTest::newRow("SIGTERM") << SIGTERM << true;
        QTest::newRow("SIGTERM, settings not saved") << SIGTERM << false;
    }

    // Nobody may be there to close a message box: the window closes all the same.
    void aSignalClosesTheWindowAndSavesTheSettings() {
        QFETCH(int, signal);
        QFETCH(bool, usableFolder);
        const TempWorkDir scratch(TempWorkDir::Mode::Stay);
        WriteFile(scratch.path() / "a-file", "");
        const fs::path folder = usableFolder ? scratch.path() : scratch.path() / "a-file" / "settings";
        auto window = OpenWindow(folder);
        new QuitOnSignals(window.get());
        ::raise(signal);
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 5000);
        QCOMPARE(fs::exists(folder / kSettingsFileName), usableFolder);
    }

    void shrinkingTheWindowShrinksTheEventList() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        WriteFile(folder.path() / kSettingsFileName, "[WindowPosition]\nHeight=700\nSplitter=150\n");
        auto window = OpenWindow(folder.path());
        auto* events = Child<QWidget>(*window, "ListView");
        QTRY_VERIFY(events->height() > 300);
        const int before = events->height();
        window->resize(window->width(), 0);
        QTRY_COMPARE(window->height(), window->minimumHeight());
        QTRY_VERIFY(events->height() < before);
        auto* splitter = Child<QSplitter>(*window, "Splitter1");
        QVERIFY(splitter->widget(0)->height() >= 74);
    }

    void connectWithoutAnAdapterStaysDisconnected() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        WriteFile(folder.path() / kSettingsFileName, "[Options]\nConnection=0\n");
        auto window = OpenWindow(folder.path());
        MessageBoxCloser boxes;
        Action(*window, "Connect")->trigger();
        QCOMPARE(boxes.Texts().size(), 1);
        QVERIFY2(boxes.Texts().front().contains(QStringLiteral("Error on loading DLL")), qPrintable(boxes.Texts().front()));
        QCOMPARE(boxes.Icons().front(), QMessageBox::Critical);
        const auto rows = EventRows(*window);
        QCOMPARE(rows.size(), std::size_t{1});
        QCOMPARE(rows.front().source, QStringLiteral("User:255"));
        QCOMPARE(rows.front().message, QStringLiteral("No connection"));
        QCOMPARE(EnabledEntries(*window), kDisconnectedEntries);
        QVERIFY(!HasEvent(*window, QStringLiteral("Disconnected")));
    }

    void connectLoadsALoneDeviceWithoutAChoice() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        bool buttonsShown = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            buttonsShown = buttonsShown || Child<QWidget>(*window, "btLoadAll")->isVisible();
        });
        watch.start(10);
        Action(*window, "Connect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(ScanWindowOf(*window)->isVisible(), 2000);
        QVERIFY(!window->centralWidget()->isEnabled());
        CONNECT_AND_LOAD_ONE(*window);
        QVERIFY(!buttonsShown);
        QTRY_VERIFY(!ScanWindowOf(*window)->isVisible());
        QVERIFY(window->centralWidget()->isEnabled());
        QCOMPARE(EnabledEntries(*window), kConnectedUserEntries);
        QVERIFY(HasEvent(*window, QStringLiteral("Connected")));
        QCOMPARE(window->CurrentNode(), std::uint8_t{254});
        // User level: the device, its writable speed and its load.
        QCOMPARE(NodeCount(Tree(*window)), 3);
        QVERIFY(LabelText(*window, "STlabel").endsWith(QStringLiteral(":7")));
    }

    void severalDevicesWaitForAChoice() {
        auto session = StartBench("default.json");
        auto window = OpenWindow(fs::current_path());
        Action(*window, "Connect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window->Bench().CurrentPhase(), Phase::Choosing, kScanMs);
        QWidget* scan = ScanWindowOf(*window);
        QTRY_VERIFY(scan->isVisible());
        auto* list = Child<QListWidget>(*scan, "IDList");
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->item(0)->text(), QStringLiteral("ID=5   PUMP    "));
        auto* loadSelected = Child<QPushButton>(*scan, "btLoad");
        QVERIFY(Child<QPushButton>(*scan, "btLoadAll")->isVisible());
        QVERIFY(loadSelected->isVisible());
        QVERIFY(!loadSelected->isEnabled());

        // The button is disabled; its handler must also do nothing with nothing selected.
        // A load would have started at once.
        QMetaObject::invokeMethod(loadSelected, "clicked");
        QCOMPARE(window->Bench().CurrentPhase(), Phase::Choosing);
        QVERIFY(scan->isVisible());

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(2)).center());
        QVERIFY(loadSelected->isEnabled());
        loadSelected->click();
        QTRY_COMPARE_WITH_TIMEOUT(window->Bench().CurrentPhase(), Phase::Hidden, kScanMs);
        QTRY_VERIFY(!scan->isVisible());
        QCOMPARE(RootCount(Tree(*window)), 1);
        QVERIFY(RootText(Tree(*window), 0).endsWith(QStringLiteral(":20")));
    }

    void enterInTheListLoadsEveryDevice() {
        auto session = StartBench("default.json");
        auto window = OpenWindow(fs::current_path());
        Action(*window, "Connect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window->Bench().CurrentPhase(), Phase::Choosing, kScanMs);
        auto* list = Child<QListWidget>(*ScanWindowOf(*window), "IDList");
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(window->Bench().CurrentPhase(), Phase::Loading);
        QTRY_COMPARE_WITH_TIMEOUT(window->Bench().CurrentPhase(), Phase::Hidden, kScanMs);
        QTRY_COMPARE(RootCount(Tree(*window)), 4);

        // The error catalogue of every loaded device, in the event list.
        Action(*window, "ListAll")->trigger();
        QTRY_VERIFY(HasEvent(*window, QStringLiteral("Bit 2;4H;Load test error bit 2")));
    }

    void aSilentBusFindsNoDevices() {
        auto session = StartBench("one-device.json");
        session->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(7)->Faults().silent = true; });
        auto window = OpenWindow(fs::current_path());
        MessageBoxCloser boxes;
        Action(*window, "Connect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts().size(), 1, kScanMs);
        QCOMPARE(boxes.Texts().front(), QStringLiteral("No devices online. Check connection and power! Try again"));
        QTRY_VERIFY(!ScanWindowOf(*window)->isVisible());
        QVERIFY(window->centralWidget()->isEnabled());
        QVERIFY(window->Bench().Items().empty());
        // Connected all the same, and the label says what is true.
        QVERIFY(HasEvent(*window, QStringLiteral("Connected")));
        QVERIFY(Action(*window, "Disconnect1")->isEnabled());
        QCOMPARE(LabelText(*window, "STlabel"), QStringLiteral("No devices online"));
        Action(*window, "Disconnect1")->trigger();
        QCOMPARE(LabelText(*window, "STlabel"), QStringLiteral("Not connected"));
        QCOMPARE(RootText(Tree(*window), 0), QStringLiteral("Not connected"));
    }

    // A file with no rows, or whose first row fails, leaves no node of the records
    // loaded before.
    void loadingACsvFileClearsTheTreeFirst() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        const std::string header = "Device: PUMP        Date: 1.1.2024\r\n" + std::string(kCsvColumnHeader) + "\r\n";
        const fs::path good = folder.path() / "good.csv";
        WriteFile(good, header + "PUMP    ;$5;$8;$0;u16;AUS;NV;0;3000;SPD;%d rpm;Speed;1234\r\n");
        const fs::path empty = folder.path() / "empty.csv";
        WriteFile(empty, header);
        const fs::path bad = folder.path() / "bad.csv";
        WriteFile(bad, header + "PUMP    ;$5;$8;;u16;AUS;NV;0;3000;SPD;%d rpm;Speed;1234\r\n");
        auto window = OpenWindow(folder.path());
        const auto load = [&](const fs::path& file) {
            LoadCsvFile(*window, file);
            QTRY_VERIFY_WITH_TIMEOUT(window->menuBar()->isEnabled(), 10000);
        };
        for (const fs::path& file : {empty, bad}) {
            load(good);
            QVERIFY(NodeNamed(Tree(*window), QStringLiteral("Speed")).isValid());
            QCOMPARE(EnabledEntries(*window), kDisconnectedEntries);  // the menus rested, and stay off
            MessageBoxCloser boxes;
            load(file);
            QCOMPARE(boxes.Texts().size(), file == bad ? 1 : 0);
            QCOMPARE(NodeCount(Tree(*window)), 1);
            QCOMPARE(RootText(Tree(*window), 0), QStringLiteral("Not connected"));
            QCOMPARE(LabelText(*window, "STlabel"), QStringLiteral("Not connected"));
        }
    }

    // A large file is read while the window goes on turning its loop: the status bar
    // tells how far the reading has come and the menus rest until the rows are in place.
    void aLargeCsvFileLoadsWhileTheWindowShowsItsProgress() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        const fs::path file = folder.path() / "large.csv";
        constexpr int kRows = 60000;
        {
            std::ofstream out(file, std::ios::binary);
            out << "Device: PUMP        Date: 1.1.2024\r\n" << kCsvColumnHeader << "\r\n";
            for (int i = 0; i < kRows; ++i)
                out << "PUMP    ;$5;" << i % 200 << ";$0;u16;AUS;NV;0;3000;SPD;%d rpm;Speed " << i << ";1234\r\n";
        }
        auto window = OpenWindow(folder.path());
        auto* panel = Child<QLabel>(*window, "TransferPanel");
        QStringList progress;
        bool menusRested = true;
        LoopGapProbe probe([&] {
            if (panel->text().isEmpty()) return;
            if (!progress.contains(panel->text())) progress << panel->text();
            menusRested = menusRested && !window->menuBar()->isEnabled();
        });
        LoadCsvFile(*window, file);
        QTRY_VERIFY_WITH_TIMEOUT(window->Bench().Items().size() == std::size_t{kRows} && window->menuBar()->isEnabled(),
                                 60000);
        probe.Stop();
        QVERIFY2(!progress.isEmpty(), "no progress was shown while the file was read");
        QVERIFY2(progress.front().startsWith(QStringLiteral("Loading CSV file: ")), qPrintable(progress.join('|')));
        QVERIFY(menusRested);
        QCOMPARE(panel->text(), QString());
        QCOMPARE(NodeCount(Tree(*window)), kRows + 1);
        QVERIFY(NodeNamed(Tree(*window), QStringLiteral("Speed %1").arg(kRows - 1)).isValid());
    }

    // A FIFO or a device is no file to load: refused at once with the read error,
    // with the window usable after it.
    void aCsvFileThatIsNoRegularFileIsRefused() {
        const TempWorkDir folder(TempWorkDir::Mode::Stay);
        const fs::path fifo = folder.path() / "pipe.csv";
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        auto window = OpenWindow(folder.path());
        for (const fs::path& file : {fifo, fs::path("/dev/zero")}) {
            MessageBoxCloser boxes;
            LoadCsvFile(*window, file);
            QTRY_COMPARE_WITH_TIMEOUT(boxes.Texts(), QStringList{QString::fromLatin1(kCsvReadErrorText)}, 10000);
            QTRY_VERIFY(window->menuBar()->isEnabled());
            QVERIFY(window->Bench().Items().empty());
            QCOMPARE(LabelText(*window, "STlabel"), QStringLiteral("Not connected"));
        }
    }

    // The tree by level, and the current item kept (or replaced by the first node)
    // when the level changes.
    void theTreeFollowsTheAccessLevel() {
        auto session = StartBench("one-device.json",
                                  std::string("[Permisions]\nCurrent=2\n[Password]\nPermissions=") + kAdvancedPassword + "\n");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        QCOMPARE(NodeCount(Tree(*window)), 6);
        QVERIFY(Action(*window, "Getdatafile1")->isEnabled());
        QVERIFY(Action(*window, "Debugger")->isEnabled());
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Service limit")));
        QVERIFY(LabelText(*window, "STlabel").endsWith(QStringLiteral(": Service limit")));

        WhenModal<OptionsDialog> options([](OptionsDialog* dialog) {
            dialog->findChild<QRadioButton*>(QStringLiteral("rbService"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
        });
        Action(*window, "Options1")->trigger();
        QCOMPARE(window->windowTitle(), QStringLiteral("Tessaline. Service mode."));
        QCOMPARE(NodeCount(Tree(*window)), 5);
        QVERIFY(!Action(*window, "Debugger")->isEnabled());
        QVERIFY(LabelText(*window, "STlabel").endsWith(QStringLiteral(": Service limit")));
        QCOMPARE(Tree(*window)->currentIndex().data().toString(), QStringLiteral("Service limit"));

        WhenModal<OptionsDialog> toUser([](OptionsDialog* dialog) {
            dialog->findChild<QRadioButton*>(QStringLiteral("rbUser"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("btOK"))->click();
        });
        Action(*window, "Options1")->trigger();
        QCOMPARE(NodeCount(Tree(*window)), 3);
        QVERIFY(!Action(*window, "Getdatafile1")->isEnabled());
        // Hidden now: the first register takes its place.
        QVERIFY(LabelText(*window, "STlabel").endsWith(QStringLiteral(": Mixer speed")));
    }

    // Save to CSV reads every register; a selected register then shows its value,
    // typed and stepped values stay within the limits, "Program" keeps the value
    // over a power cycle, Disconnect keeps the tree and Refresh menu rebuilds it.
    // "Save to CSV" writes the loaded registers; offline, "Load CSV" brings back the
    // file's values, not the ones the items held since.
    void aSavedCsvLoadsBackOffline() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        const fs::path csv = fs::current_path() / "values.csv";
        WhenModal<QFileDialog> save([&](QFileDialog* dialog) {
            dialog->selectFile(QString::fromStdString(csv.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        }, kScanMs);
        Action(*window, "SaveCSV")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(save.Seen(), 1, kScanMs);
        QTRY_VERIFY(fs::exists(csv));
        QVERIFY(ReadFile(csv).find("Mixer speed") != std::string::npos);
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer speed")));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("1500"));
        TypeAndEnter(*window, QStringLiteral("1234"));
        QTRY_COMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{1234})));
        Action(*window, "Disconnect1")->trigger();

        // Offline: the saved values come back from the file.
        LoadCsvFile(*window, csv);
        QCOMPARE(window->Bench().CurrentItem(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(window->menuBar()->isEnabled() && !window->Bench().Items().empty(), 10000);
        const QModelIndex speed = NodeNamed(Tree(*window), QStringLiteral("Mixer speed"));
        QVERIFY(speed.isValid());
        DoubleClick(Tree(*window), speed);
        QCOMPARE(Edit(*window)->text(), QStringLiteral("1500"));
    }

    void theEditorShowsTheChosenRegisterAndWritesWhatIsTypedWithinItsLimits() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer speed")));
        QCOMPARE(LabelText(*window, "STDim"), QStringLiteral("rpm"));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("1500"));
        QVERIFY(Child<QWidget>(*window, "BtnProgram")->isVisible());

        TypeAndEnter(*window, QStringLiteral("99999"));
        QTRY_COMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{3000})));
        QCOMPARE(Edit(*window)->text(), QStringLiteral("3000"));
    }

    // Each step is written; the bottom limit (100) stops them.
    void theArrowButtonsStepAndWriteTheValueWithinItsLimits() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer speed")));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("1500"));
        TypeAndEnter(*window, QStringLiteral("101"));
        QTRY_COMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{101})));
        auto* down = Child<QToolButton>(*window, "SpinBtDown");
        down->click();
        down->click();
        QCOMPARE(Edit(*window)->text(), QStringLiteral("100"));
        QTRY_COMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{100})));
    }

    // The wheel anywhere in the window steps the value while the box has the focus:
    // one step per message however far it turns.
    void theWheelStepsTheValueWhileTheBoxHasTheFocus() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer speed")));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("1500"));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        Edit(*window)->setFocus();
        QTRY_VERIFY(Edit(*window)->hasFocus());
        QWidget* grid = Child<QWidget>(*window, "GridInfo");
        QWheelEvent wheel(QPointF(5, 5), grid->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 240), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid, &wheel);
        QCOMPARE(Edit(*window)->text(), QStringLiteral("1501"));
        QTRY_COMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{1501})));
    }

    void onlyTheProgrammedValueSurvivesAPowerCycle() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer speed")));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("1500"));
        Edit(*window)->setText(QStringLiteral("2222"));
        Child<QPushButton>(*window, "BtnProgram")->click();
        QTRY_COMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{2222})));
        TypeAndEnter(*window, QStringLiteral("1234"));
        QTRY_COMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{1234})));
        session->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(7)->PowerCycle(bench::BenchTime{0}); });
        QCOMPARE(BenchValue(*session, 8), std::optional(bench::RegisterValue(std::int64_t{2222})));
    }

    // The tree stays; the editor shows the values last received and takes no input.
    void afterDisconnectingTheEditorOnlyShowsValues() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer load")));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("42"));
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer speed")));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("1500"));
        Action(*window, "Disconnect1")->trigger();
        // Connect comes back once the adapter has closed, with the row that says so.
        QTRY_COMPARE(EnabledEntries(*window), kDisconnectedEntries);
        QTRY_VERIFY(HasEvent(*window, QStringLiteral("Disconnected")));
        QCOMPARE(NodeCount(Tree(*window)), 3);
        QVERIFY(!Edit(*window)->isEnabled());
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer load")));
        QCOMPARE(Edit(*window)->text(), QStringLiteral("42"));
        QVERIFY(!Edit(*window)->isEnabled());
    }

    void refreshMenuLoadsTheMenusAnew() {
        auto session = StartBench("one-device.json");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        DoubleClick(Tree(*window), NodeNamed(Tree(*window), QStringLiteral("Mixer speed")));
        QVERIFY(window->Bench().CurrentItem() != nullptr);
        const auto version = window->Bench().ItemsVersion();
        Action(*window, "GetMenu1")->trigger();
        QCOMPARE(window->Bench().CurrentItem(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(window->Bench().CurrentPhase() == Phase::Hidden && window->Bench().ItemsVersion() > version,
                                 kScanMs);
        QCOMPARE(NodeCount(Tree(*window)), 3);
    }

    // The first register's newest answer has been matched, but its GUI update has not
    // run, when the user picks a second register that does not answer: the box stays
    // empty and "Program" cannot write the first register's value into the second.
    void aNewRegisterNeverShowsNorProgramsThePreviousOnesValue() {
        auto session = StartBench("one-device.json", "[Permisions]\nCurrent=1\n[Password]\nPermissions=PRv53wd\n");
        auto window = OpenWindow(fs::current_path());
        CONNECT_AND_LOAD_ONE(*window);
        QCOMPARE(window->Level(), AccessLevel::Service);
        auto* tree = static_cast<DeviceTree*>(Tree(*window));
        const int limit = tree->AbsoluteIndex(NodeNamed(tree, QStringLiteral("Service limit")));
        DoubleClick(tree, NodeNamed(tree, QStringLiteral("Mixer speed")));
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("1500"));

        // The GUI thread serves nothing from here until the second register is chosen.
        QVERIFY(HoldWithAnswerPending(*window, *session, 8));
        session->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(7)->Faults().noValues = true; });
        window->SelectNode(limit);
        QVERIFY(LabelText(*window, "STlabel").endsWith(QStringLiteral(": Service limit")));

        int updates = 0;
        const auto listener = window->Bench().OnMonitorUpdate([&] { ++updates; });
        QTRY_VERIFY(updates >= 2);  // the held update and the next one have been shown
        window->Bench().RemoveMonitorListener(listener);
        QCOMPARE(Edit(*window)->text(), QString());
        auto* program = Child<QPushButton>(*window, "BtnProgram");
        QVERIFY(program->isVisible());
        QVERIFY(!program->isEnabled());
        program->click();

        // Asked again, the register answers after anything the click could have sent.
        session->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(7)->Faults().noValues = false; });
        window->SelectNode(limit);
        QTRY_COMPARE(Edit(*window)->text(), QStringLiteral("500"));
        QCOMPARE(BenchValue(*session, 10), std::optional(bench::RegisterValue(std::int64_t{500})));
    }

    // The window's event loop keeps running while a slow device's menu downloads.
    void theWindowStaysResponsiveDuringADownload() {
        auto session = StartBench("default.json");
        auto window = OpenWindow(fs::current_path());
        Action(*window, "Connect")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window->Bench().CurrentPhase(), Phase::Choosing, kScanMs);
        session->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(5)->Faults().chunkInterval = bench::BenchTime(150); });
        auto* list = Child<QListWidget>(*ScanWindowOf(*window), "IDList");
        list->item(0)->setSelected(true);
        Child<QPushButton>(*ScanWindowOf(*window), "btLoad")->click();

        LoopGapProbe probe;
        QTRY_VERIFY_WITH_TIMEOUT(probe.Elapsed() > 2000, 5000);
        QCOMPARE(window->Bench().CurrentPhase(), Phase::Loading);
        QVERIFY2(probe.LongestGap() < 120,
                 qPrintable(QStringLiteral("the test's timer waited %1 ms").arg(probe.LongestGap())));
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::TestMainWindow)
#include "test_main_window.moc"
