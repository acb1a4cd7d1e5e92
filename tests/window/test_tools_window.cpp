// The main window's tools as a user drives them, against the virtual bench through
// libcorvane.so: "Get data file" and "Set data file", the "CAN debugger" window and
// the "ID programmer".
#include <stdlib.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <set>

#include "BenchSession.h"
#include "ModalDriver.h"
#include "VirtualBus.h"
#include "WindowDriving.h"
#include "app/buslink/DriverLibrary.h"
#include "app/buslink/uCANwrProcess.h"
#include "app/settings/SettingsLocation.h"
#include "app/ui/FrameDebugger.h"
#include "app/ui/IdProgrammerDialog.h"
#include "app/ui/MainWindow.h"
#include "app/ui/ProcessSetup.h"
#include "app/ui/ProgramVersion.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::MessageBoxCloser;
using testing::WhenModal;
using testing::window::Action;
using testing::window::Child;
using testing::window::DoubleClick;
using testing::window::LoopGapProbe;
using testing::window::kScanMs;
using testing::window::ReadFile;
using testing::window::NodeWhere;
using testing::window::RootCount;
using testing::window::RootText;
using testing::window::Tree;
using testing::window::WriteFile;
using Phase = Workbench::Phase;

constexpr const char* kAdvancedIni = "[Permisions]\nCurrent=2\n[Password]\nPermissions=eBxq41u\n";

// Aborts the whole run with qFatal rather than failing one test, because every caller hands the
// index straight on to a click or a selection and an invalid index there would go unnoticed.
QModelIndex NodeEndingWith(QTreeView* tree, const QString& label) {
    const QModelIndex node = NodeWhere(tree, [&](const QString& text) { return text.endsWith(label); });
    if (!node.isValid()) qFatal("no node %s", qPrintable(label));
    return node;
}

// "source message" per row of the event list, oldest first; "VALVE   :20" as "VALVE:20".
QStringList EventRows(QWidget& window) {
    // Reads column 2 as the source and column 3 as the message; "MIXER   :7" and "File stored"
    // become "MIXER:7 File stored".
    auto* list = Child<QTreeWidget>(window, "ListView");
    QStringList rows;
    // Walks the top-level items from the last to the first, so that the rows come out oldest
    // first.
    for (int i = list->topLevelItemCount() - 1; i >= 0; --i)
        rows << list->topLevelItem(i)->text(2).remove(QLatin1Char(' ')) + QLatin1Char(' ') + list->topLevelItem(i)->text(3);
    return rows;
}

// Compares whole rows, so a row has to match source and message exactly, not just contain the
// text.
bool HasEvent(QWidget& window, const QString& row) { return EventRows(window).contains(row); }

// Answers the next file dialog with file, checking its caption; an empty file cancels it.
std::unique_ptr<WhenModal<QFileDialog>> ChooseFile(const QString& caption, const fs::path& file,
                                                   int timeoutMs = kScanMs) {
    // The watcher is returned in a unique_ptr so that it stays armed while the caller holds it;
    // callers keep it in a local until after the action that opens the dialog, then read Seen()
    // from it.
    return std::make_unique<WhenModal<QFileDialog>>(
        [caption, file](QFileDialog* dialog) {
            // A dialog with another caption means the action opened the wrong dialog, and the run
            // stops there.
            if (dialog->windowTitle() != caption) qFatal("file dialog %s", qPrintable(dialog->windowTitle()));
            // Tests that only need the transfer to finish pass an empty path, so the save dialog
            // that follows a download is answered without writing anything.
            if (file.empty()) {
                dialog->reject();
                return;
            }
            dialog->selectFile(QString::fromStdString(file.string()));
            QMetaObject::invokeMethod(dialog, "accept");
        },
        timeoutMs);
}

// The item texts from top to bottom, as the debugger's list shows them.
QStringList Lines(const QListWidget& list) {
    QStringList lines;
    for (int i = 0; i < list.count(); ++i) lines << list.item(i)->text();
    return lines;
}

// Turns the text read from a file into bytes, so it can be compared with the bench's data file
// element by element.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

}  // namespace

// Each test calls Open for its own bench and window, and cleanup destroys both, so no connection
// or device state carries over between tests.
class TestToolsWindow : public QObject {
    Q_OBJECT

private:
    // Owns the running bench, which the window reaches through the driver.
    std::unique_ptr<testing::BenchSession> session_;
    // Built in Open after the bench has started.
    std::unique_ptr<MainWindow> window_;

    // The bench, and the window at Advanced level connected to it, with the devices
    // at the addresses given loaded (all of them for none).
    void Open(const char* benchFile, std::vector<std::uint8_t> load = {}) {
        // A fresh bench for each test; Start returns an error text only when it fails, and that
        // stops the run.
        session_ = std::make_unique<testing::BenchSession>();
        if (const auto error = session_->Start(std::string(BENCH_DIR) + "/" + benchFile)) qFatal("%s", error->c_str());
        // The settings file goes into the current directory, the same folder the window is given
        // below, before the window is constructed.
        WriteFile(fs::current_path() / kSettingsFileName, std::string("[Options]\nConnection=2\n") + kAdvancedIni);
        window_ = std::make_unique<MainWindow>(
            MainWindowSetup{fs::current_path(), ProgramDirectory(), ProgramVersionText(), {}});
        window_->show();
        // Triggering Connect starts the scan; the wait ends once the phase has left Scanning,
        // either for Choosing or straight on.
        Action(*window_, "Connect")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window_->Bench().CurrentPhase() != Phase::Scanning, kScanMs);
        // Choosing means the device list is shown; each row's address is read from its characters
        // 3 and 4, so " 7" there trims to "7" and gives 7.
        if (window_->Bench().CurrentPhase() == Phase::Choosing) {
            auto* list = Child<QListWidget>(*window_, "IDList");
            for (int i = 0; i < list->count(); ++i) {
                const auto id = static_cast<std::uint8_t>(list->item(i)->text().mid(3, 2).trimmed().toInt());
                // An empty load selects every row; otherwise only rows whose address is in load,
                // e.g. {5, 20} leaves the others unselected.
                list->item(i)->setSelected(load.empty() || std::find(load.begin(), load.end(), id) != load.end());
            }
            Child<QPushButton>(*window_, "btLoad")->click();
        }
        // Done only when the window is connected, back in the Hidden phase and has items loaded
        // from the chosen devices.
        QTRY_VERIFY_WITH_TIMEOUT(window_->Bench().Connected() && window_->Bench().CurrentPhase() == Phase::Hidden &&
                                     !window_->Bench().Items().empty(),
                                 kScanMs);
    }

    std::vector<std::uint8_t> BenchDataFile(std::uint8_t address) {
        // Runs on the bus through OnBus and dereferences DeviceAt(address) unchecked, so the
        // address has to be a device in the bench file.
        return session_->OnBus([&](bench::VirtualBus& bus) { return bus.DeviceAt(address)->DataFile(); });
    }

    void DoubleClickNode(const QString& labelEnd) {
        QTreeView* tree = Tree(*window_);
        DoubleClick(tree, NodeEndingWith(tree, labelEnd));
    }

    void SelectNode(const QString& labelEnd) { Tree(*window_)->setCurrentIndex(NodeEndingWith(Tree(*window_), labelEnd)); }

private slots:
    void initTestCase() { FixNumberFormat(); }

    void cleanup() {
        // The window goes first, so it is destroyed while the bench it is connected to is still
        // running.
        window_.reset();
        session_.reset();
    }

    // The file saved holds the device's block as it sent it, check word included, and
    // goes back into another device as it is. The device node's own device is the one
    // addressed, an item's device likewise.
    void aDataFileGoesToAFileAndBackByteForByte() {
        // Loads PUMP at 5 and VALVE at 20 from default.json.
        Open("default.json", {5, 20});
        {
            MessageBoxCloser boxes;
            // Nothing in the tree is current yet, so both actions answer with a box and start no
            // transfer.
            Action(*window_, "Getdatafile1")->trigger();
            Action(*window_, "Setdatafile1")->trigger();
            QCOMPARE(boxes.Texts(), QStringList(2, QStringLiteral("No device is selected!")));
        }
        const fs::path file = fs::current_path() / "valve.bin";
        // Selecting the device node makes 20 the address that the download goes to.
        SelectNode(QStringLiteral(":20"));
        auto save = ChooseFile(QStringLiteral("Save getted data to file"), file);
        Action(*window_, "Getdatafile1")->trigger();
        // The save dialog appears only once the whole block has arrived, so one sighting means the
        // download is finished.
        QTRY_COMPARE_WITH_TIMEOUT(save->Seen(), 1, kScanMs);
        const auto valveBlock = BenchDataFile(20);
        // The file must hold exactly what the bench device holds, check word included.
        QCOMPARE(Bytes(ReadFile(file)), valveBlock);
        QVERIFY2(EventRows(*window_).join('\n').contains(QStringLiteral("VALVE:20 Getting data file...\nVALVE:20 File getted")),
                 qPrintable(EventRows(*window_).join('\n')));

        // An item node addresses the device it belongs to, here PUMP at 5, although VALVE's block
        // is sent.
        SelectNode(QStringLiteral("Speed setpoint"));  // an item of PUMP
        auto load = ChooseFile(QStringLiteral("Load data from file"), file);
        Action(*window_, "Setdatafile1")->trigger();
        // The load dialog opens while the action is still being triggered, so it has been seen by
        // the time trigger returns.
        QCOMPARE(load->Seen(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(HasEvent(*window_, QStringLiteral("PUMP:5 File stored")), kScanMs);
        QVERIFY(HasEvent(*window_, QStringLiteral("PUMP:5 File sending...")));
        // After "File stored", PUMP holds VALVE's block unchanged.
        QCOMPARE(BenchDataFile(5), valveBlock);
        // The transfer panel is emptied once the upload ends.
        QCOMPARE(Child<QLabel>(*window_, "TransferPanel")->text(), QString());
    }

    void aDamagedFileIsRefusedBeforeAnythingIsSent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // An empty file is refused as empty; a file whose check word does not match, and a single
        // byte, are refused as CRC errors.
        QTest::newRow("empty") << QByteArray() << "File is Empty";
        QTest::newRow("wrong check word") << QByteArray("\x00\x01" "abc", 5) << "Crc error!";
        QTest::newRow("one byte") << QByteArray("\xD6", 1) << "Crc error!";
    }

    void aDamagedFileIsRefusedBeforeAnythingIsSent() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        Open("one-device.json");
        SelectNode(QStringLiteral(":7"));
        const fs::path file = fs::current_path() / "damaged.bin";
        WriteFile(file, bytes.toStdString());
        const QStringList rowsBefore = EventRows(*window_);
        MessageBoxCloser boxes;
        auto load = ChooseFile(QStringLiteral("Load data from file"), file);
        Action(*window_, "Setdatafile1")->trigger();
        // Exactly one box per case, with the expected text and a critical icon.
        QCOMPARE(boxes.Texts(), QStringList{message});
        QCOMPARE(boxes.Icons(), QList<QMessageBox::Icon>{QMessageBox::Critical});
        // The event list stays as it was and the bench device still has no data file, so nothing
        // reached the bus.
        QCOMPARE(EventRows(*window_), rowsBefore);
        QVERIFY(!window_->Bench().DataFile().Running());
        QVERIFY(BenchDataFile(7).empty());
    }

    // What is no regular file, or is larger than any upload can carry, is refused
    // before a byte of it is read, and nothing is sent.
    void aFileThatCannotBeSentIsRefusedUnread_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        // kind selects how the chosen file is made: a link to a device, a FIFO, or a file one byte
        // above kLargestUploadBlock.
        QTest::newRow("FIFO") << "fifo" << "not a regular file";
        QTest::newRow("device") << "device" << "not a regular file";
        QTest::newRow("too large") << "large" << QStringLiteral("larger than %1 bytes").arg(kLargestUploadBlock);
    }

    void aFileThatCannotBeSentIsRefusedUnread() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Open("one-device.json");
        SelectNode(QStringLiteral(":7"));
        fs::path file = fs::current_path() / "zero.bin";  // a link to a device that never ends
        // create_symlink fails when the path already exists, so any leftover is removed first; the
        // same holds for the FIFO below.
        fs::remove(file);
        if (kind == QStringLiteral("device")) {
            fs::create_symlink("/dev/zero", file);
        } else if (kind == QStringLiteral("fifo")) {
            file = fs::current_path() / "pipe.bin";
            fs::remove(file);
            // Opening a FIFO for reading waits until a writer appears, so reading this file would
            // hold the window; the refusal has to come before any read.
            QCOMPARE(mkfifo(file.c_str(), 0600), 0);
        } else if (kind == QStringLiteral("large")) {
            file = fs::current_path() / "large.bin";
            WriteFile(file, "");
            // Resizing gives the file a length of kLargestUploadBlock + 1 without writing its
            // bytes.
            fs::resize_file(file, kLargestUploadBlock + 1);
        }
        const QStringList rowsBefore = EventRows(*window_);
        MessageBoxCloser boxes;
        auto load = ChooseFile(QStringLiteral("Load data from file"), file);
        Action(*window_, "Setdatafile1")->trigger();
        // The box names the full path and the reason from the data row.
        QCOMPARE(boxes.Texts(),
                 QStringList{QStringLiteral("Cannot read the file %1: %2").arg(QString::fromStdString(file.string()), reason)});
        QCOMPARE(EventRows(*window_), rowsBefore);
        QVERIFY(!window_->Bench().DataFile().Running());
        QVERIFY(BenchDataFile(7).empty());
    }

    // One transfer at a time, and the bus stays connected while it runs.
    void aRunningTransferRefusesAnotherAndKeepsTheConnection() {
        Open("default.json", {33});
        // A chunk interval of 10 bench time units slows device 33, so the download is still
        // running when the trigger returns.
        session_->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(33)->Faults().chunkInterval = bench::BenchTime(10); });
        SelectNode(QStringLiteral(":33"));
        // The empty path cancels the save dialog at the end, so only the transfer itself is
        // checked.
        auto save = ChooseFile(QStringLiteral("Save getted data to file"), {});
        Action(*window_, "Getdatafile1")->trigger();
        QVERIFY(window_->Bench().DataFile().Running());
        // While a transfer runs, Disconnect, "Get menu" and "Save CSV" are disabled.
        for (const char* entry : {"Disconnect1", "GetMenu1", "SaveCSV"})
            QVERIFY2(!Action(*window_, entry)->isEnabled(), entry);
        {
            MessageBoxCloser boxes;
            Action(*window_, "Getdatafile1")->trigger();
            Action(*window_, "Setdatafile1")->trigger();
            // Both requests are refused with the same text, and the running download goes on.
            QCOMPARE(boxes.Texts(), QStringList(2, QStringLiteral("A transfer is running")));
        }
        QVERIFY(window_->Bench().DataFile().Running());
        QTRY_COMPARE_WITH_TIMEOUT(save->Seen(), 1, kScanMs);
        for (const char* entry : {"Disconnect1", "GetMenu1", "SaveCSV"}) QVERIFY2(Action(*window_, entry)->isEnabled(), entry);
        // The refused request added no second "Getting data file..." row.
        QCOMPARE(EventRows(*window_).filter(QStringLiteral("Getting data file...")).size(), 1);
    }

    // A device that refuses the block; a device without a data file: no save dialog.
    void theDevicesRefusalsAreReported() {
        Open("one-device.json");
        // With refuseUpload set, device 7 answers the upload with a refusal, reported as "Bad file
        // type!".
        session_->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(7)->Faults().refuseUpload = true; });
        SelectNode(QStringLiteral(":7"));
        const fs::path file = fs::current_path() / "abc.bin";
        // These are the same five bytes as in the damaged-file test, apart from the first two, so
        // the check word does not stop this file; the refusal comes from the device.
        WriteFile(file, "\xD6\x9D" "abc");
        auto load = ChooseFile(QStringLiteral("Load data from file"), file);
        Action(*window_, "Setdatafile1")->trigger();
        QTRY_VERIFY2_WITH_TIMEOUT(HasEvent(*window_, QStringLiteral("MIXER:7 Bad file type!")),
                                  qPrintable(EventRows(*window_).join('\n')), kScanMs);
        QVERIFY(BenchDataFile(7).empty());

        // Device 7 still has no data file, so the download ends with "File is Empty"; the watcher
        // waits 5000 ms and must never see a dialog.
        auto save = ChooseFile(QStringLiteral("Save getted data to file"), {}, 5000);
        Action(*window_, "Getdatafile1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(HasEvent(*window_, QStringLiteral("MIXER:7 File is Empty")), kScanMs);
        QTRY_VERIFY(!window_->Bench().DataFile().Running());
        QCOMPARE(save->Seen(), 0);
    }

    // A slow device: the window goes on repainting and the status bar counts the bytes.
    void theWindowRepaintsWhileADataFileTravels() {
        Open("default.json", {33});
        // Slowed as above, so the transfer lasts long enough for many repaints.
        session_->OnBus([](bench::VirtualBus& bus) { bus.DeviceAt(33)->Faults().chunkInterval = bench::BenchTime(10); });
        SelectNode(QStringLiteral(":33"));
        auto* panel = Child<QLabel>(*window_, "TransferPanel");
        struct PaintCounter : QObject {
            int paints = 0;
            // Counts the panel's paint events and returns false, so each one is still delivered
            // and painted.
            bool eventFilter(QObject*, QEvent* event) override {
                if (event->type() == QEvent::Paint) ++paints;
                return false;
            }
        } counter;
        panel->installEventFilter(&counter);
        std::set<QString> texts;
        // Only while the file travels: the save dialog that follows it takes its own
        // time to build (about 90 ms under the address sanitizer).
        qint64 longestGapWhileTravelling = 0;
        // Runs on every tick of the probe: it collects each distinct panel text and records the
        // longest gap only while the transfer runs, so the gap from building the save dialog
        // afterwards is left out.
        LoopGapProbe probe([&] {
            if (!panel->text().isEmpty()) texts.insert(panel->text());
            if (window_->Bench().DataFile().Running()) longestGapWhileTravelling = probe.LongestGap();
        });
        auto save = ChooseFile(QStringLiteral("Save getted data to file"), {});
        Action(*window_, "Getdatafile1")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(save->Seen(), 1, kScanMs);
        probe.Stop();
        // 120 ms leaves room for slow builds, and at least five distinct texts and five paints
        // show the panel kept changing during the transfer.
        QVERIFY2(longestGapWhileTravelling < 120,
                 qPrintable(QStringLiteral("the test's timer waited %1 ms").arg(longestGapWhileTravelling)));
        QVERIFY2(texts.size() >= 5, qPrintable(QString::number(texts.size())));
        QVERIFY(counter.paints >= 5);
        QVERIFY(HasEvent(*window_, QStringLiteral("LOADTEST:33 File getted")));
    }

    // Frames from the bench with the masks, the 60-line list while a data file
    // travels, and "Disconnect" ending the capture.
    void theDebuggerListsTheBusTraffic() {
        Open("default.json", {33});
        Action(*window_, "Debugger")->trigger();
        auto* debugger = Child<FrameDebugger>(*window_, "FrmDebug");
        QVERIFY(debugger->isVisible());
        QVERIFY(!debugger->isModal());
        auto* list = Child<QListWidget>(*debugger, "lbDebug");
        // Checking cbDebug starts the capture; Disconnect unchecks it at the end.
        Child<QCheckBox>(*debugger, "cbDebug")->setChecked(true);

        // The workbench's own frames only: the listening request.
        Child<QLineEdit>(*debugger, "edSource")->setText(QStringLiteral("3F"));
        Child<QToolButton>(*debugger, "btEnter")->click();
        DoubleClickNode(QStringLiteral("Register 3"));
        QTRY_VERIFY2_WITH_TIMEOUT(Lines(*list).join('\n').contains(QStringLiteral("<- L 21 3F")),
                                  qPrintable(Lines(*list).join('\n')), 5000);
        // Every line has to be an outgoing frame, so the mask let nothing else through.
        for (const QString& line : Lines(*list)) QVERIFY2(line.startsWith(QStringLiteral("<- L ")), qPrintable(line));

        // The answers on register 7 only: the data file's chunks.
        Child<QLineEdit>(*debugger, "edSource")->clear();
        Child<QLineEdit>(*debugger, "EdDestination")->setText(QStringLiteral("3F"));
        Child<QLineEdit>(*debugger, "edRegID")->setText(QStringLiteral("7"));
        Child<QToolButton>(*debugger, "btEnter")->click();
        // The list is cleared, and a 5 ms timer records its largest count, so the test can tell
        // whether it ever went above kMaxLines.
        Child<QPushButton>(*debugger, "btClear")->click();
        int mostLines = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] { mostLines = std::max(mostLines, list->count()); });
        watch.start(5);
        SelectNode(QStringLiteral(":33"));
        auto save = ChooseFile(QStringLiteral("Save getted data to file"), {});
        Action(*window_, "Getdatafile1")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(save->Seen(), 1, kScanMs);
        // The chunks fill the list to kMaxLines and no further, and each one is a frame to 3F on
        // register 07.
        QTRY_COMPARE(list->count(), FrameDebugger::kMaxLines);
        QCOMPARE(mostLines, FrameDebugger::kMaxLines);
        for (const QString& line : Lines(*list)) QVERIFY2(line.startsWith(QStringLiteral("-> L 3F 21 07 ")), qPrintable(line));

        // Disconnect ends the capture by unchecking cbDebug; the debugger stays open until it is
        // closed.
        Action(*window_, "Disconnect1")->trigger();
        QVERIFY(!Child<QCheckBox>(*debugger, "cbDebug")->isChecked());
        debugger->close();
        QVERIFY(!debugger->isVisible());
    }

    // Refusals send nothing; a new name and then a new address show after "Refresh menu".
    void theIdProgrammerRenamesAndReaddressesADevice() {
        Open("one-device.json");
        // Opens the dialog through its menu entry, runs act inside it and then always presses
        // Cancel, so each call leaves no dialog open; the dialog must have been seen exactly once.
        const auto open = [&](const std::function<void(IdProgrammerDialog*)>& act) {
            WhenModal<IdProgrammerDialog> dialog([&](IdProgrammerDialog* d) {
                act(d);
                Child<QPushButton>(*d, "CancelBtn")->click();
            });
            Action(*window_, "IDprogrammer1")->trigger();
            QCOMPARE(dialog.Seen(), 1);
        };
        // No current device after the load.
        open([](IdProgrammerDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("ID programmer"));
            QCOMPARE(Child<QLabel>(*d, "stDevice")->text(), QStringLiteral("No device is selected"));
            QVERIFY(!Child<QToolButton>(*d, "sbNewID")->isEnabled());
            QVERIFY(!Child<QToolButton>(*d, "sbNewName")->isEnabled());
        });

        // Double-clicking the device node makes its first item current, and so device 7 the
        // current node.
        DoubleClickNode(QStringLiteral(":7"));  // the device node: its first item becomes the current one
        QCOMPARE(window_->CurrentNode(), std::uint8_t{7});
        const QStringList rowsBefore = EventRows(*window_);
        // The current address 7, the out-of-range 64 and -1, and the non-decimal "x1" are refused;
        // so are an empty name, a nine-character name and one with a character outside Latin-1.
        const std::vector<std::pair<const char*, QString>> refusedIds = {
            {"7", "ID must fit from 0 to 63"}, {"64", "ID must fit from 0 to 63"},
            {"-1", "ID must fit from 0 to 63"}, {"x1", "\"x1\" is not a decimal number"}};
        const std::vector<std::pair<QString, QString>> refusedNames = {
            {"", "Name should be 1..8 characters long"},
            {"NINECHARS", "Name should be 1..8 characters long"},
            {QStringLiteral("MIX") + QChar(0x03A9), "Name should have Latin-1 characters only"}};
        QStringList expected;
        MessageBoxCloser boxes;
        // Each refusal raises one box, in the order of the two loops, which is the order in which
        // expected is built.
        open([&](IdProgrammerDialog* d) {
            QCOMPARE(Child<QLabel>(*d, "stDevice")->text(), QStringLiteral("MIXER    current ID:7"));
            for (const auto& [id, message] : refusedIds) {
                Child<QLineEdit>(*d, "edID")->setText(QString::fromLatin1(id));
                Child<QToolButton>(*d, "sbNewID")->click();
                expected << message;
            }
            for (const auto& [name, message] : refusedNames) {
                Child<QLineEdit>(*d, "edNewName")->setText(name);
                Child<QToolButton>(*d, "sbNewName")->click();
                expected << message;
            }
        });
        QCOMPARE(boxes.Texts(), expected);
        // Unchanged rows show that no refusal sent anything to the device.
        QCOMPARE(EventRows(*window_), rowsBefore);

        // A valid name, then a valid address, are accepted without any box.
        open([](IdProgrammerDialog* d) {
            Child<QLineEdit>(*d, "edNewName")->setText(QStringLiteral("BLENDER"));
            Child<QToolButton>(*d, "sbNewName")->click();
            Child<QLineEdit>(*d, "edID")->setText(QStringLiteral("12"));
            Child<QToolButton>(*d, "sbNewID")->click();
        });
        // The fields keep their texts.
        open([](IdProgrammerDialog* d) { QCOMPARE(Child<QLineEdit>(*d, "edID")->text(), QStringLiteral("12")); });
        QCOMPARE(boxes.Texts(), expected);
        QVERIFY(HasEvent(*window_, QStringLiteral("MIXER:7 Name was tried to change in to:BLENDER")));
        QVERIFY(HasEvent(*window_, QStringLiteral("MIXER:7 ID changed to:12")));

        // The new address and name show only after "Get menu" reloads the devices: the single root
        // node then ends in ":12" and starts with BLENDER.
        Action(*window_, "GetMenu1")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window_->Bench().CurrentPhase() == Phase::Hidden && RootCount(Tree(*window_)) == 1 &&
                                     RootText(Tree(*window_), 0).endsWith(QStringLiteral(":12")),
                                 kScanMs);
        QVERIFY(RootText(Tree(*window_), 0).startsWith(QStringLiteral("BLENDER")));
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::TestToolsWindow)
#include "test_tools_window.moc"
