// Pimbrel's window driven through its real widgets, with a stand-in for the
// remote-control library that records every call and answers as scripted.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ModalDriver.h"
#include "PimbrelDriving.h"
#include "PimbrelWindow.h"
#include "farrowmede.h"

namespace pimbrel {
namespace {

using testing::ClickLine;
using testing::Find;
using tessaline::testing::MessageBoxCloser;

// One scripted answer to a log take: the code returned, the text copied by the string take, the
// number given by the double take, and the stamp written by either.
struct LogReply {
    int code;
    const char* text;
    double number;
    int stamp;
};

// Answers like the library: names from a device table, values per register.
class FakeLibrary final : public FarrowmedeApi {
public:
    // Each recording call adds one string of its name and arguments, in call order;
    // GetNextDeviceName and GetNextRegisterName record nothing, so a listing leaves only its first
    // calls here.
    std::vector<std::string> calls;
    // Returned by Connect, whatever its arguments.
    int connectCode = FM_OK;
    // Anything but FM_OK makes GetFirstDeviceName fail right after recording, before the listing
    // starts.
    int firstDeviceCode = FM_OK;
    // Devices in listing order, each with its registers in order; an empty register list makes
    // GetFirstRegisterName answer FM_END_OF_LIST.
    std::vector<std::pair<std::string, std::vector<std::string>>> devices;
    std::map<std::string, std::string> textValues;  // "device/register" -> text
    // Keyed like textValues; the double read returns the number from here, so the two value boxes
    // can be told apart.
    std::map<std::string, double> numberValues;
    std::set<std::string> textOnly;  // registers whose text is no number
    // Code for both reads; on anything but FM_OK neither writes its output.
    int readCode = FM_OK;
    // Answers for both log takes, handed out from the front, one per call.
    std::deque<LogReply> log;
    // Code a log take returns once the queue is empty.
    int logEnd = FM_LOG_EMPTY;

    int Connect(int type, int comPort) override {
        Record("Connect " + std::to_string(type) + " " + std::to_string(comPort));
        return connectCode;
    }
    // The comma operator records first, then returns FM_OK.
    int Disconnect() override { return Record("Disconnect"), FM_OK; }
    // The window's room is recorded, 79 in the tests below; nothing else uses it.
    int GetFirstDeviceName(char* buffer, int size) override {
        Record("GetFirstDeviceName " + std::to_string(size));
        if (firstDeviceCode != FM_OK) return firstDeviceCode;
        device_ = 0;
        return Device(buffer);
    }
    int GetNextDeviceName(char* buffer, int) override {
        ++device_;
        return Device(buffer);
    }
    // The device argument is only recorded: the registers listed are those at device_, so this
    // answers for the device the device listing last returned.
    int GetFirstRegisterName(const char* device, char* buffer, int) override {
        Record(std::string("GetFirstRegisterName ") + device);
        reg_ = 0;
        return Register(buffer);
    }
    int GetNextRegisterName(char* buffer, int) override {
        ++reg_;
        return Register(buffer);
    }
    int GetRegAsString(const char* device, const char* reg, char* buffer, int size, int timeoutMs,
                       int retries) override {
        Record(std::string("GetRegAsString ") + device + "/" + reg + " " + std::to_string(size) + " " +
               std::to_string(timeoutMs) + " " + std::to_string(retries));
        // A key missing from textValues is inserted by operator[] with an empty text, so the
        // buffer gets an empty string.
        if (readCode == FM_OK) std::strcpy(buffer, textValues[std::string(device) + "/" + reg].c_str());
        return readCode;
    }
    // Checks run in order: readCode first, then the text-only set, answering FM_NOT_ALLOWED_VALUE
    // as the library does for a text like LINE-A, and only then the number.
    int GetRegAsDouble(const char* device, const char* reg, double* value, int timeoutMs, int retries) override {
        Record(std::string("GetRegAsDouble ") + device + "/" + reg + " " + std::to_string(timeoutMs) + " " +
               std::to_string(retries));
        if (readCode != FM_OK) return readCode;
        if (textOnly.contains(std::string(device) + "/" + reg)) return FM_NOT_ALLOWED_VALUE;
        *value = numberValues[std::string(device) + "/" + reg];
        return FM_OK;
    }
    int SetRegFromString(const char* device, const char* reg, const char* value) override {
        return Record(std::string("SetRegFromString ") + device + "/" + reg + " " + value), FM_OK;
    }
    // Always answers FM_READ_ONLY, which the window shows as "Register is read only".
    int SetRegNVFromString(const char* device, const char* reg, const char* value) override {
        return Record(std::string("SetRegNVFromString ") + device + "/" + reg + " " + value), FM_READ_ONLY;
    }
    // Number prints the double with up to 15 significant digits, so 1.25e3 is recorded as 1250.
    int SetRegFromDouble(const char* device, const char* reg, double value) override {
        return Record(std::string("SetRegFromDouble ") + device + "/" + reg + " " + Number(value)), FM_OK;
    }
    int SetRegNVFromDouble(const char* device, const char* reg, double value) override {
        return Record(std::string("SetRegNVFromDouble ") + device + "/" + reg + " " + Number(value)), FM_OK;
    }
    int LogRegStart(const char* device, const char* reg, int size) override {
        return Record(std::string("LogRegStart ") + device + "/" + reg + " " + std::to_string(size)), FM_OK;
    }
    // Always FM_NOT_LOGGED, so every stop brings up the window's not-logged message.
    int LogRegStop(const char* device, const char* reg) override {
        return Record(std::string("LogRegStop ") + device + "/" + reg), FM_NOT_LOGGED;
    }
    // Pops the front reply, copies its text, writes its stamp and returns its code; when the queue
    // is empty, returns logEnd and writes nothing.
    int GetRegFromLogAsString(const char* device, const char* reg, char* buffer, int, int* timeStamp) override {
        Record(std::string("GetRegFromLogAsString ") + device + "/" + reg);
        if (log.empty()) return logEnd;
        const LogReply reply = log.front();
        log.pop_front();
        std::strcpy(buffer, reply.text);
        *timeStamp = reply.stamp;
        return reply.code;
    }
    // Same queue as the string take, handing out the number instead of the text.
    int GetRegFromLogAsDouble(const char* device, const char* reg, double* value, int* timeStamp) override {
        Record(std::string("GetRegFromLogAsDouble ") + device + "/" + reg);
        if (log.empty()) return logEnd;
        const LogReply reply = log.front();
        log.pop_front();
        *value = reply.number;
        *timeStamp = reply.stamp;
        return reply.code;
    }

private:
    void Record(std::string call) { calls.push_back(std::move(call)); }
    static std::string Number(double value) { return QString::number(value, 'g', 15).toStdString(); }
    int Device(char* buffer) const {
        // device_ past the end ends the listing; each first call sets it back to 0.
        if (device_ >= devices.size()) return FM_END_OF_LIST;
        std::strcpy(buffer, devices[device_].first.c_str());
        return FM_OK;
    }
    int Register(char* buffer) const {
        // Uses the device at device_, so a register listing follows the device listing's position.
        const auto& registers = devices[device_].second;
        if (reg_ >= registers.size()) return FM_END_OF_LIST;
        std::strcpy(buffer, registers[reg_].c_str());
        return FM_OK;
    }

    // Positions of the two listings, set to 0 by the first calls and moved on by the next calls.
    std::size_t device_ = 0;
    std::size_t reg_ = 0;
};

class PimbrelWindowTest : public QObject {
    Q_OBJECT

private:
    void Click(PimbrelWindow& window, const char* button) {
        QTest::mouseClick(Find<QPushButton>(window, button), Qt::LeftButton);
    }

    // The memo's text split on '\n', one entry per shown line.
    QStringList MemoLines(PimbrelWindow& window) {
        return Find<QPlainTextEdit>(window, "Memo1")->toPlainText().split('\n');
    }

    // Each register's number is kept apart from its text, so a test tells which value box got
    // which read: Operating mode is Auto as text and 2 as number.
    void TwoDevicesTwoRegisters(FakeLibrary& library) {
        library.devices = {{"PUMP", {"Motor speed", "Operating mode"}}, {"HEATER", {"Water temperature", "Gain"}}};
        library.textValues = {{"PUMP/Motor speed", "1500"}, {"PUMP/Operating mode", "Auto"},
                              {"HEATER/Water temperature", "59.87"}, {"HEATER/Gain", "1.250"}};
        library.numberValues = {{"PUMP/Motor speed", 1500}, {"PUMP/Operating mode", 2},
                                {"HEATER/Water temperature", 59.8700008392334}, {"HEATER/Gain", 1.25}};
    }

    // A device of one register whose value is a text that is no number.
    void OneTextRegister(FakeLibrary& library, const std::string& device, const std::string& reg,
                         const std::string& text) {
        library.devices = {{device, {reg}}};
        library.textValues = {{device + "/" + reg, text}};
        // Marking the register text-only makes the double read answer FM_NOT_ALLOWED_VALUE.
        library.textOnly = {device + "/" + reg};
    }

private slots:
    void StartsWithEveryControlInPlace() {
        FakeLibrary library;
        PimbrelWindow window(library);
        QCOMPARE(window.windowTitle(), QString("FARROWMEDE.DLL test"));
        QCOMPARE(window.geometry(), QRect(288, 135, 870, 640));
        QCOMPARE(Find<QPushButton>(window, "Button1")->text(), QString("Connect"));
        QVERIFY(Find<QPushButton>(window, "Button1")->isEnabled());
        QVERIFY(!Find<QPushButton>(window, "DisconnectButton")->isEnabled());
        QVERIFY(Find<QRadioButton>(window, "USBRadioButton")->isChecked());
        QCOMPARE(Find<QRadioButton>(window, "COMRadioButton")->text(), QString("COM port"));
        QCOMPARE(Find<QGroupBox>(window, "ConnTypeGroupBox")->title(), QString("Connection type"));
        QCOMPARE(Find<QLineEdit>(window, "COMPortEdit")->text(), QString("1"));
        QCOMPARE(Find<QLineEdit>(window, "DevNameEdit")->text(), QString("Device Name"));
        QCOMPARE(Find<QLineEdit>(window, "RegNameEdit")->text(), QString("Register Name"));
        QCOMPARE(Find<QLineEdit>(window, "WriteEdit")->text(), QString());
        QCOMPARE(Find<QLineEdit>(window, "LogSizeEdit")->text(), QString("Enter log size here"));
        QCOMPARE(Find<QLineEdit>(window, "LogSizeEdit")->geometry(), QRect(640, 440, 177, 24));
        QCOMPARE(Find<QPushButton>(window, "GetRegsButton")->text(), QString("Get Devices and Registers list"));
        QCOMPARE(Find<QPlainTextEdit>(window, "Memo1")->toolTip(),
                 QString("Click on register name to copy Device and Register names"));
        QVERIFY(Find<QPlainTextEdit>(window, "Memo1")->isReadOnly());

        // Expected tab order, starting from the connect button.
        const QStringList expected{"Button1",       "Memo1",          "WriteEdit",         "SetButton",
                                   "SetNVButton",   "WriteEdit2",     "SetButton2",        "SetNVButton2",
                                   "GetRegsButton", "RegNameEdit",    "DevNameEdit",       "DisconnectButton",
                                   "GetLogButton",  "LogButton",      "LogSizeEdit",       "LogStopButton",
                                   "GetLogAsDblButton", "USBRadioButton", "COMPortEdit"};
        QStringList order;
        // Follows the focus chain from Button1, taking one tab stop per expected name.
        QWidget* widget = Find<QPushButton>(window, "Button1");
        for (int i = 0; i < expected.size(); ++i, widget = widget->nextInFocusChain()) {
            // Widgets that take no focus and the plain text edit's scroll viewport sit in the
            // chain but are no tab stops, so they are stepped over.
            while (widget->focusPolicy() == Qt::NoFocus || widget->objectName() == "qt_scrollarea_viewport") {
                widget = widget->nextInFocusChain();
            }
            order << widget->objectName();
        }
        QCOMPARE(order, expected);
    }

    void ConnectWithComPortThreeAndTheButtonsToggle() {
        FakeLibrary library;
        library.connectCode = FM_CANNOT_CONNECT;
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        // With the COM port chosen, Connect is called with type 1.
        Find<QRadioButton>(window, "COMRadioButton")->click();
        // Two clicks on the up-down's up button take the port from 1 to 3.
        QTest::mouseClick(Find<UpDown>(window, "UpDown1")->findChild<QAbstractButton*>("UpButton"), Qt::LeftButton);
        QTest::mouseClick(Find<UpDown>(window, "UpDown1")->findChild<QAbstractButton*>("UpButton"), Qt::LeftButton);
        QCOMPARE(Find<QLineEdit>(window, "COMPortEdit")->text(), QString("3"));
        Click(window, "Button1");
        QCOMPARE(library.calls, std::vector<std::string>{"Connect 1 3"});
        QCOMPARE(boxes.Texts().size(), qsizetype{1});
        QCOMPARE(boxes.Captions()[0], QString("Error"));
        QCOMPARE(boxes.Texts()[0], QString("Can't connect. No DLL or port already used by another application"));
        QVERIFY2(!Find<QPushButton>(window, "Button1")->isEnabled(), "whatever the code");
        QVERIFY(Find<QPushButton>(window, "DisconnectButton")->isEnabled());

        Click(window, "DisconnectButton");
        QCOMPARE(library.calls.back(), std::string("Disconnect"));
        QVERIFY(Find<QPushButton>(window, "Button1")->isEnabled());
        QVERIFY(!Find<QPushButton>(window, "DisconnectButton")->isEnabled());

        Find<QLineEdit>(window, "COMPortEdit")->setText("COM3");
        // A port that does not parse as an integer is refused with a message, while the buttons
        // still swap as after any connect click.
        Click(window, "Button1");
        // a port that is no integer calls nothing
        QCOMPARE(library.calls.size(), std::size_t{2});
        QCOMPARE(boxes.Texts().last(), QString("'COM3' is not a valid integer value"));
        QVERIFY(Find<QPushButton>(window, "DisconnectButton")->isEnabled());
    }

    void WithoutAConnectionTheListingKeepsOnlyItsHeading() {
        FakeLibrary library;
        library.firstDeviceCode = FM_NOT_CONNECTED;
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        // GetFirstDeviceName fails with FM_NOT_CONNECTED, so the listing stops after the heading
        // and shows the code's message.
        Click(window, "GetRegsButton");
        QCOMPARE(MemoLines(window), QStringList{"Devices and Registers:"});
        QCOMPARE(boxes.Texts(), QStringList{"Not yet connected"});
        // The window asks with room 79 and calls nothing after the failure.
        QCOMPARE(library.calls, std::vector<std::string>{"GetFirstDeviceName 79"});
    }

    void ADeviceWithoutRegistersWarnsAndTheListingGoesOn() {
        FakeLibrary library;
        library.devices = {{"EMPTY", {}}, {"PUMP", {"Motor speed"}}};
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        // EMPTY has no registers: its first register call answers FM_END_OF_LIST, which the window
        // shows as a warning.
        Click(window, "GetRegsButton");
        QCOMPARE(boxes.Texts(), QStringList{"End of registers list"});
        QCOMPARE(boxes.Captions(), QStringList{"Warning"});
        // The empty device still gets a register line of its three-space indent, and the listing
        // goes on to PUMP.
        QCOMPARE(MemoLines(window), (QStringList{"Devices and Registers:", "EMPTY", "   ", "PUMP", "   Motor speed"}));
    }

    void TwoDevicesListSevenLinesAndOnlyRegisterLinesRespondToAClick() {
        FakeLibrary library;
        TwoDevicesTwoRegisters(library);
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        Click(window, "GetRegsButton");
        QCOMPARE(MemoLines(window), (QStringList{"Devices and Registers:", "PUMP", "   Motor speed",
                                                 "   Operating mode", "HEATER", "   Water temperature", "   Gain"}));
        QVERIFY(boxes.Texts().isEmpty());
        // The line table holds one entry per memo line, heading and device lines included, so
        // seven for this listing.
        QCOMPARE(window.RegisterLineTable().size(), std::size_t{7});

        auto* writeEdit = Find<QLineEdit>(window, "WriteEdit");
        auto* writeEdit2 = Find<QLineEdit>(window, "WriteEdit2");
        auto* devName = Find<QLineEdit>(window, "DevNameEdit");
        auto* regName = Find<QLineEdit>(window, "RegNameEdit");
        const struct {
            int line;
            const char* device;
            const char* reg;
            const char* text;
            const char* number;
        } lines[] = {
            {2, "PUMP", "Motor speed", "1500", "1500"},
            {3, "PUMP", "Operating mode", "Auto", "2"},
            {5, "HEATER", "Water temperature", "59.87", "59.8700008392334"},
            {6, "HEATER", "Gain", "1.250", "1.25"},
        };
        for (const auto& l : lines) {
            // Clicking a register line fills both names and reads the register twice, as text into
            // WriteEdit and as a number into WriteEdit2.
            ClickLine(window, l.line);
            QCOMPARE(devName->text(), QString(l.device));
            QCOMPARE(regName->text(), QString(l.reg));
            QCOMPARE(writeEdit->text(), QString(l.text));
            QCOMPARE(writeEdit2->text(), QString(l.number));
        }
        // Each click reads with room 79, a 50 ms time-out and no retries; the double read follows
        // the string read.
        QCOMPARE(library.calls[library.calls.size() - 2], std::string("GetRegAsString HEATER/Gain 79 50 0"));
        QCOMPARE(library.calls.back(), std::string("GetRegAsDouble HEATER/Gain 50 0"));

        const std::size_t callsBefore = library.calls.size();
        // Heading and device lines clear both names and put "----" in both value boxes.
        for (int line : {0, 1, 4}) {
            devName->setText("x");
            regName->setText("y");
            ClickLine(window, line);
            QCOMPARE(writeEdit->text(), QString("----"));
            QCOMPARE(writeEdit2->text(), QString("----"));
            QCOMPARE(devName->text(), QString());
            QCOMPARE(regName->text(), QString());
        }
        // heading and device lines read nothing
        QCOMPARE(library.calls.size(), callsBefore);
        QVERIFY(boxes.Texts().isEmpty());

        // With both reads timing out, the text box shows "--error--", the number box "----", and
        // each read brings up its own message.
        library.readCode = FM_TIMEOUT;
        ClickLine(window, 2);
        // the library wrote nothing
        QCOMPARE(writeEdit->text(), QString("--error--"));
        QCOMPARE(writeEdit2->text(), QString("----"));
        QCOMPARE(boxes.Texts(), (QStringList{"Timeout waiting for device answer", "Timeout waiting for device answer"}));
    }

    void ATextRegisterShowsItsTextAndNoNumber() {
        FakeLibrary library;
        OneTextRegister(library, "VALVE", "Plant tag", "LINE-A");
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        Click(window, "GetRegsButton");
        // A number left in WriteEdit2 from before must be replaced by the click.
        Find<QLineEdit>(window, "WriteEdit2")->setText("1.5");
        ClickLine(window, 2);
        QCOMPARE(Find<QLineEdit>(window, "WriteEdit")->text(), QString("LINE-A"));
        // The double read's FM_NOT_ALLOWED_VALUE gives "----" with no message, unlike the time-out
        // in the previous test.
        QCOMPARE(Find<QLineEdit>(window, "WriteEdit2")->text(), QString("----"));
        QCOMPARE(boxes.Texts(), QStringList{});
        QCOMPARE(library.calls.back(), std::string("GetRegAsDouble VALVE/Plant tag 50 0"));
    }

    // The memo and the edits show the library's bytes as Latin-1 characters, and
    // what is typed reaches the library as Latin-1 bytes.
    void NamesAndValuesAreLatin1Bytes() {
        FakeLibrary library;
        // Device, register and value are given as Latin-1 bytes: \xC9, \xB0 and \xE9 are É, ° and
        // é.
        OneTextRegister(library, "PUMP\xC9", "Motor temp \xB0", "\xE9t\xE9");
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        Click(window, "GetRegsButton");
        QCOMPARE(MemoLines(window), (QStringList{"Devices and Registers:", QString::fromUtf8("PUMP\u00C9"),
                                                 QString::fromUtf8("   Motor temp \u00B0")}));
        ClickLine(window, 2);
        QCOMPARE(Find<QLineEdit>(window, "DevNameEdit")->text(), QString::fromUtf8("PUMP\u00C9"));
        QCOMPARE(Find<QLineEdit>(window, "RegNameEdit")->text(), QString::fromUtf8("Motor temp \u00B0"));
        QCOMPARE(Find<QLineEdit>(window, "WriteEdit")->text(), QString::fromUtf8("\u00E9t\u00E9"));

        // Typed text goes back as Latin-1: è reaches the library as the byte \xE8.
        Find<QLineEdit>(window, "WriteEdit")->setText(QString::fromUtf8("\u00E8re"));
        Click(window, "SetButton");
        QCOMPARE(library.calls.back(), std::string("SetRegFromString PUMP\xC9/Motor temp \xB0 \xE8re"));
        QCOMPARE(boxes.Texts(), QStringList{});

        const std::size_t callsBefore = library.calls.size();
        Find<QLineEdit>(window, "WriteEdit")->setText(QString::fromUtf8("5 \u20AC"));
        Click(window, "SetButton");
        QCOMPARE(library.calls.size(), callsBefore);  // the euro sign has no Latin-1 byte: nothing is written
        QCOMPARE(boxes.Texts(), QStringList{QString::fromUtf8("'5 \u20AC' is not a valid Latin-1 value")});
    }

    void ADoubleBoxRefusesWhatIsNoFiniteNumber_data() {
        QTest::addColumn<QString>("text");
        // Rows are NaN and infinity in several spellings, and 1e999, a number past the range of a
        // double.
        for (const char* text : {"nan", "NaN", "inf", "-inf", "1e999"}) QTest::newRow(text) << QString(text);
    }

    void ADoubleBoxRefusesWhatIsNoFiniteNumber() {
        QFETCH(QString, text);
        FakeLibrary library;
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        Find<QLineEdit>(window, "WriteEdit2")->setText(text);
        // Each of the two double buttons refuses the text on its own, giving two messages and no
        // call.
        Click(window, "SetButton2");
        Click(window, "SetNVButton2");
        QVERIFY2(library.calls.empty(), "no value that is not a finite number is sent");
        QCOMPARE(boxes.Texts(), (QStringList{"'" + text + "' is not a valid floating point value",
                                             "'" + text + "' is not a valid floating point value"}));
    }

    void AListingLongerThanTheOldTableGrowsItsTable() {
        FakeLibrary library;
        std::vector<std::string> registers;
        // 8000 registers under one device give 8002 memo lines: the heading, the device and one
        // per register.
        for (int i = 0; i < 8000; ++i) registers.push_back("R" + std::to_string(i));
        library.devices = {{"LOADTEST", registers}};
        PimbrelWindow window(library);
        window.show();
        Click(window, "GetRegsButton");
        QCOMPARE(window.RegisterLineTable().size(), std::size_t{8002});
        QCOMPARE(window.RegisterLineTable().back().reg, std::string("R7999"));
        // ClickLine counts from 0, so 8001 is the last register line, R7999.
        ClickLine(window, 8001);
        QCOMPARE(Find<QLineEdit>(window, "RegNameEdit")->text(), QString("R7999"));
    }

    void LogListings_data() {
        QTest::addColumn<bool>("asDouble");
        QTest::addColumn<bool>("overflow");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("messages");
        // The text take shows the library's text, so 59.90 keeps its zero; the double take prints
        // the number, which shows as 59.9.
        const QStringList asText{"59.87  @  100", "59.90  @  200", "60.01  @  300"};
        const QStringList asNumber{"59.87  @  100", "59.9  @  200", "60.01  @  300"};
        QTest::newRow("string, ends with 16") << false << false << FM_LOG_EMPTY << asText << QStringList{};
        QTest::newRow("double, ends with 16") << true << false << FM_LOG_EMPTY << asNumber << QStringList{};
        QTest::newRow("string, overflow, 16")
            << false << true << FM_LOG_EMPTY << asText << QStringList{"Log overflow was detected"};
        QTest::newRow("double, overflow, 16")
            << true << true << FM_LOG_EMPTY << asNumber << QStringList{"Log overflow was detected"};
        // With both an overflow and an end of FM_NOT_LOGGED, only the not-logged message is
        // expected.
        QTest::newRow("string, overflow, 14")
            << false << true << FM_NOT_LOGGED << asText << QStringList{"Register is not being logged"};
        QTest::newRow("double, ends with 14")
            << true << false << FM_NOT_LOGGED << asNumber << QStringList{"Register is not being logged"};
    }

    void LogListings() {
        QFETCH(bool, asDouble);
        QFETCH(bool, overflow);
        QFETCH(int, end);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, messages);
        FakeLibrary library;
        TwoDevicesTwoRegisters(library);
        // Three entries 100 apart in stamp; the second carries the overflow code when the row asks
        // for it, and all three are still listed.
        library.log = {{FM_OK, "59.87", 59.87, 100},
                       {overflow ? FM_LOG_OVERFLOW : FM_OK, "59.90", 59.9, 200},
                       {FM_OK, "60.01", 60.01, 300}};
        // The code each take answers once the three entries are gone, which ends the listing.
        library.logEnd = end;
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        Click(window, "GetRegsButton");
        Find<QLineEdit>(window, "DevNameEdit")->setText("HEATER");
        Find<QLineEdit>(window, "RegNameEdit")->setText("Water temperature");
        Click(window, asDouble ? "GetLogAsDblButton" : "GetLogButton");
        QCOMPARE(MemoLines(window), lines);
        QCOMPARE(boxes.Texts(), messages);
        // Any message the listing brings up is captioned Error.
        for (const QString& caption : boxes.Captions()) QCOMPARE(caption, QString("Error"));
        QCOMPARE(library.calls.back(), std::string(asDouble ? "GetRegFromLogAsDouble" : "GetRegFromLogAsString") +
                                           " HEATER/Water temperature");
        // The log listing drops the memo's click tooltip.
        QCOMPARE(Find<QPlainTextEdit>(window, "Memo1")->toolTip(), QString());

        const std::size_t callsBefore = library.calls.size();
        // After a log listing, memo clicks read nothing and leave the names as typed.
        ClickLine(window, 1);
        // after a log listing clicks do nothing
        QCOMPARE(library.calls.size(), callsBefore);
        QCOMPARE(Find<QLineEdit>(window, "DevNameEdit")->text(), QString("HEATER"));
    }

    void LogAndSetButtonsRefuseTextsThatAreNoNumbers() {
        FakeLibrary library;
        PimbrelWindow window(library);
        window.show();
        MessageBoxCloser boxes;
        // LogSizeEdit still holds its prompt text, which is no integer, so nothing is started.
        Click(window, "LogButton");
        QVERIFY(library.calls.empty());
        QCOMPARE(boxes.Texts(), QStringList{"'Enter log size here' is not a valid integer value"});

        // Text that only starts with a number is refused by both double buttons, one message each,
        // three in all with the log refusal.
        Find<QLineEdit>(window, "WriteEdit2")->setText("12abc");
        Click(window, "SetButton2");
        Click(window, "SetNVButton2");
        QVERIFY2(library.calls.empty(), "an unparsed double is never sent");
        QCOMPARE(boxes.Texts().last(), QString("'12abc' is not a valid floating point value"));
        QCOMPARE(boxes.Texts().size(), qsizetype{3});

        Find<QLineEdit>(window, "DevNameEdit")->setText("PUMP");
        Find<QLineEdit>(window, "RegNameEdit")->setText("Speed setpoint");
        Find<QLineEdit>(window, "WriteEdit")->setText("2000");
        // Exponent notation is taken: 1.25e3 reaches the library as 1250.
        Find<QLineEdit>(window, "WriteEdit2")->setText("1.25e3");
        Find<QLineEdit>(window, "LogSizeEdit")->setText("100");
        Click(window, "SetButton");
        Click(window, "SetNVButton");
        Click(window, "SetButton2");
        Click(window, "SetNVButton2");
        Click(window, "LogButton");
        Click(window, "LogStopButton");
        // One call per button, in click order, each with the names from the edits.
        QCOMPARE(library.calls, (std::vector<std::string>{
                                    "SetRegFromString PUMP/Speed setpoint 2000",
                                    "SetRegNVFromString PUMP/Speed setpoint 2000",
                                    "SetRegFromDouble PUMP/Speed setpoint 1250",
                                    "SetRegNVFromDouble PUMP/Speed setpoint 1250",
                                    "LogRegStart PUMP/Speed setpoint 100",
                                    "LogRegStop PUMP/Speed setpoint",
                                }));
        // After the three refusals come the codes the library answered: read-only for the
        // nonvolatile text write and not-logged for the stop.
        QCOMPARE(boxes.Texts().mid(3), (QStringList{"Register is read only", "Register is not being logged"}));
    }
};

}  // namespace
}  // namespace pimbrel

// Creates the application and runs each private slot as a test; a slot ending in _data feeds the
// rows of the slot of the same name.
QTEST_MAIN(pimbrel::PimbrelWindowTest)
#include "test_pimbrel_window.moc"
