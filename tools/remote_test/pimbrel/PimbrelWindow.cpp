/*
 * A test window that drives the remote-control library through a FarrowmedeApi reference. Its
 * buttons connect, list devices and registers, read and write one register, and start, stop and
 * list that register's log. After a listing, registerLines_ holds one entry per memo line, so a
 * left click on a register line copies its names into the edits and reads its value as text and as
 * a number. Listing a log reuses the memo and switches those clicks off through lineClicksActive_.
 * Results go through ShowResult, and input that cannot be converted goes through
 * ShowConversionError without calling the library.
 */
#include "PimbrelWindow.h"

#include <QEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTextBlock>
#include <algorithm>
#include <array>
#include <cmath>

#include "ResultMessages.h"
#include "farrowmede.h"

namespace pimbrel {

namespace {

// Name and value buffers are 80 bytes; the library is told it may write 79 characters.
constexpr int kBufferSize = 80;
constexpr int kTextSize = kBufferSize - 1;
// The two integers every read passes: the answer time-out in milliseconds and no retry.
constexpr int kReadTimeoutMs = 50;
constexpr int kReadRetries = 0;
constexpr char kMemoHint[] = "Click on register name to copy Device and Register names";
// Shown in the value edits when there is no value, and in both of them after a click off a
// register line.
constexpr char kNoValue[] = "----";
constexpr char kLogSeparator[] = "  @  ";

using Buffer = std::array<char, kBufferSize>;

// Sets the object name and geometry and hands back the same pointer, typed as given, so it can go
// straight into a member.
template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Labels size themselves to their text, so a wider font than the designed one cuts nothing.
QLabel* Label(QWidget* parent, const char* name, const char* text, int left, int top, int width, int height) {
    QLabel* label = Place(new QLabel(text, parent), name, left, top, width, height);
    label->adjustSize();
    return label;
}

// Up to 15 significant digits in 'g' form: 12.34 shows as 12.34, and 1e20 as 1e+20.
QString Number(double value) { return QString::number(value, 'g', 15); }

// The library speaks Latin-1; a character beyond it would reach it as "?".
std::string Latin1(const QLineEdit* edit) { return edit->text().toLatin1().toStdString(); }

// Checks each UTF-16 unit. A character beyond U+00FF, or any surrogate half, fails, so toLatin1
// never replaces it unseen.
bool HasLatin1Form(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

}  // namespace

// Builds the widgets at fixed pixel positions on a central form. library_ is a reference, so the
// library object must outlive the window.
PimbrelWindow::PimbrelWindow(FarrowmedeApi& library, QWidget* parent) : QMainWindow(parent), library_(library) {
    setWindowTitle("FARROWMEDE.DLL test");
    setGeometry(288, 135, 870, 640);
    QFont windowFont("MS Sans Serif");
    windowFont.setPixelSize(13);
    setFont(windowFont);
    auto* form = new QWidget(this);
    setCentralWidget(form);

    button1_ = Place(new QPushButton("Connect", form), "Button1", 16, 32, 89, 33);
    disconnectButton_ = Place(new QPushButton("Disconnect", form), "DisconnectButton", 120, 32, 89, 33);
    // Disconnect starts disabled; Connect and Disconnect swap the two buttons' states.
    disconnectButton_->setEnabled(false);
    connTypeGroupBox_ = Place(new QGroupBox("Connection type", form), "ConnTypeGroupBox", 488, 24, 121, 73);
    usbRadioButton_ = Place(new QRadioButton("USB", connTypeGroupBox_), "USBRadioButton", 16, 24, 89, 17);
    usbRadioButton_->setChecked(true);
    comRadioButton_ = Place(new QRadioButton("COM port", connTypeGroupBox_), "COMRadioButton", 16, 48, 89, 17);
    Label(form, "Label5", "COM port number:", 624, 48, 107, 16);
    comPortEdit_ = Place(new QLineEdit("1", form), "COMPortEdit", 624, 72, 57, 24);
    upDown1_ = Place(new UpDown(*comPortEdit_, 1, 100, 1, form), "UpDown1", 681, 72, 19, 24);
    getLogButton_ = Place(new QPushButton("Get data from log as string", form), "GetLogButton", 256, 128, 193, 25);
    getRegsButton_ =
        Place(new QPushButton("Get Devices and Registers list", form), "GetRegsButton", 16, 160, 225, 25);
    getLogAsDblButton_ =
        Place(new QPushButton("Get data from log as double", form), "GetLogAsDblButton", 256, 160, 193, 25);
    memo1_ = Place(new QPlainTextEdit(form), "Memo1", 16, 192, 441, 393);
    memo1_->setReadOnly(true);
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo1_->setToolTip(kMemoHint);
    // The filter goes on the viewport, which receives the memo's mouse events, not on the memo
    // itself.
    memo1_->viewport()->installEventFilter(this);
    Label(form, "Label1", "Device:", 488, 160, 46, 16);
    devNameEdit_ = Place(new QLineEdit("Device Name", form), "DevNameEdit", 552, 160, 281, 24);
    Label(form, "Label2", "Register:", 488, 192, 54, 16);
    regNameEdit_ = Place(new QLineEdit("Register Name", form), "RegNameEdit", 552, 192, 281, 24);
    Label(form, "Label3", "As String:", 520, 232, 56, 16);
    setButton_ = Place(new QPushButton("Set", form), "SetButton", 496, 256, 75, 25);
    setNVButton_ = Place(new QPushButton("SetNV", form), "SetNVButton", 608, 256, 75, 25);
    writeEdit_ = Place(new QLineEdit(form), "WriteEdit", 496, 288, 241, 24);
    Label(form, "Label4", "As Double:", 512, 328, 66, 16);
    setButton2_ = Place(new QPushButton("Set", form), "SetButton2", 496, 360, 75, 25);
    setNVButton2_ = Place(new QPushButton("SetNV", form), "SetNVButton2", 608, 360, 75, 25);
    writeEdit2_ = Place(new QLineEdit(form), "WriteEdit2", 496, 392, 241, 24);
    logButton_ = Place(new QPushButton("Log register", form), "LogButton", 496, 440, 121, 25);
    logSizeEdit_ = Place(new QLineEdit("Enter log size here", form), "LogSizeEdit", 640, 440, 177, 24);
    logStopButton_ = Place(new QPushButton("Log stop register", form), "LogStopButton", 496, 472, 121, 25);

    // Focus order for Tab, chained pairwise below: each widget points to the next one in this
    // list.
    const std::array<QWidget*, 20> tabOrder{
        button1_,      memo1_,           writeEdit_,   setButton_,     setNVButton_,      writeEdit2_,
        setButton2_,   setNVButton2_,    getRegsButton_, regNameEdit_, devNameEdit_,      disconnectButton_,
        getLogButton_, logButton_,       logSizeEdit_, logStopButton_, getLogAsDblButton_, usbRadioButton_,
        comPortEdit_,  upDown1_};
    for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(button1_, &QPushButton::clicked, this, &PimbrelWindow::Connect);
    connect(disconnectButton_, &QPushButton::clicked, this, &PimbrelWindow::Disconnect);
    connect(getRegsButton_, &QPushButton::clicked, this, &PimbrelWindow::ListDevices);
    connect(setButton_, &QPushButton::clicked, this, [this] { SetAsString(false); });
    connect(setNVButton_, &QPushButton::clicked, this, [this] { SetAsString(true); });
    connect(setButton2_, &QPushButton::clicked, this, [this] { SetAsDouble(false); });
    connect(setNVButton2_, &QPushButton::clicked, this, [this] { SetAsDouble(true); });
    connect(logButton_, &QPushButton::clicked, this, &PimbrelWindow::StartLog);
    connect(logStopButton_, &QPushButton::clicked, this, &PimbrelWindow::StopLog);
    connect(getLogButton_, &QPushButton::clicked, this, [this] { ListLog(false); });
    connect(getLogAsDblButton_, &QPushButton::clicked, this, [this] { ListLog(true); });
}

// Turns a left-button release on the memo's viewport into LineClicked for the caret's line, but
// only while lineClicksActive_ is set.
bool PimbrelWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo1_->viewport() && event->type() == QEvent::MouseButtonRelease && lineClicksActive_ &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The press has put the caret on the clicked line.
        LineClicked(memo1_->textCursor().blockNumber());
    }
    // Always passes the event on, so the memo still handles selection and scrolling.
    return QMainWindow::eventFilter(watched, event);
}

void PimbrelWindow::Connect() {
    // The buttons swap before the port text is read, so they change even when no connect is tried.
    button1_->setEnabled(false);
    disconnectButton_->setEnabled(true);
    // 0 asks for the USB adapter and 1 for the serial adapter; the port is parsed and passed for
    // either.
    const int type = usbRadioButton_->isChecked() ? 0 : 1;
    bool isInteger = false;
    const int port = comPortEdit_->text().toInt(&isInteger);
    if (!isInteger) return ShowConversionError(comPortEdit_->text(), "integer");
    ShowResult(library_.Connect(type, port));
}

void PimbrelWindow::Disconnect() {
    button1_->setEnabled(true);
    disconnectButton_->setEnabled(false);
    // The result of disconnecting is not shown.
    library_.Disconnect();
}

// Adding one entry per appended line keeps registerLines_ aligned with the memo's blocks, which
// LineClicked looks up by block number. The one-argument calls add the default RegisterLine.
void PimbrelWindow::AddLine(const QString& text, RegisterLine entry) {
    memo1_->appendPlainText(text);
    registerLines_.push_back(std::move(entry));
}

void PimbrelWindow::AddRegisterLine(const std::string& device, const char* reg) {
    // Register lines are indented by three spaces; the names are kept as Latin-1 bytes for the
    // later read.
    AddLine(QString("   ") + QString::fromLatin1(reg), RegisterLine{true, device, reg});
}

void PimbrelWindow::ListDevices() {
    // The memo and registerLines_ are cleared together, so the two stay aligned from the first
    // line.
    memo1_->clear();
    memo1_->setToolTip(kMemoHint);
    lineClicksActive_ = true;
    registerLines_.clear();
    AddLine("Devices and Registers:");

    Buffer device{};
    Buffer reg{};
    int code = library_.GetFirstDeviceName(device.data(), kTextSize);
    ShowResult(code);
    // A failing first device call ends the listing after its result has been shown.
    if (code != FM_OK) return;
    AddLine(QString::fromLatin1(device.data()));
    // Only this first register call has its result shown; the calls for later devices in the loop
    // below go unreported.
    ShowResult(library_.GetFirstRegisterName(device.data(), reg.data(), kTextSize));
    // Adds the register already in reg, then follows GetNextRegisterName until it returns anything
    // but FM_OK, normally FM_END_OF_LIST.
    const auto listRegisters = [&] {
        // The device name is copied once, since each RegisterLine keeps its own std::string.
        const std::string name(device.data());
        AddRegisterLine(name, reg.data());
        while (library_.GetNextRegisterName(reg.data(), kTextSize) == FM_OK) AddRegisterLine(name, reg.data());
    };
    listRegisters();
    while (library_.GetNextDeviceName(device.data(), kTextSize) == FM_OK) {
        AddLine(QString::fromLatin1(device.data()));
        library_.GetFirstRegisterName(device.data(), reg.data(), kTextSize);
        listRegisters();
    }
}

void PimbrelWindow::LineClicked(int line) {
    // A device line, the title line, or a click below the last line clears the names and shows no
    // value.
    if (line < 0 || static_cast<std::size_t>(line) >= registerLines_.size() || !registerLines_[line].isRegister) {
        writeEdit_->setText(kNoValue);
        writeEdit2_->setText(kNoValue);
        regNameEdit_->clear();
        devNameEdit_->clear();
        return;
    }
    const RegisterLine entry = registerLines_[line];
    regNameEdit_->setText(QString::fromLatin1(entry.reg.c_str()));
    devNameEdit_->setText(QString::fromLatin1(entry.device.c_str()));

    Buffer value{};
    // Ten bytes copy the nine letters and their NUL. A read that writes nothing into the buffer
    // leaves this text to show.
    std::copy_n("--error--", 10, value.begin());
    const int textCode = library_.GetRegAsString(entry.device.c_str(), entry.reg.c_str(), value.data(), kTextSize,
                                                 kReadTimeoutMs, kReadRetries);
    ShowResult(textCode);
    writeEdit_->setText(QString::fromLatin1(value.data()));

    double number = 0.0;
    const int code = library_.GetRegAsDouble(entry.device.c_str(), entry.reg.c_str(), &number, kReadTimeoutMs,
                                             kReadRetries);
    // A text register's value that is no number has been shown as text: that is
    // no failure, there is just no number to show.
    const bool textOnly = textCode == FM_OK && code == FM_NOT_ALLOWED_VALUE;
    if (!textOnly) ShowResult(code);
    // A failed read leaves no number to show.
    writeEdit2_->setText(code == FM_OK ? Number(number) : QString(kNoValue));
}

void PimbrelWindow::SetAsString(bool nonVolatile) {
    // Checked before any conversion, so a value with a character beyond Latin-1 never reaches the
    // library.
    if (!HasLatin1Form(writeEdit_->text())) return ShowConversionError(writeEdit_->text(), "Latin-1");
    const std::string device = Latin1(devNameEdit_);
    const std::string reg = Latin1(regNameEdit_);
    const std::string value = Latin1(writeEdit_);
    // The NV form also keeps the value in the device's nonvolatile memory and adds the
    // FM_NOT_NONVOLATILE check.
    ShowResult(nonVolatile ? library_.SetRegNVFromString(device.c_str(), reg.c_str(), value.c_str())
                           : library_.SetRegFromString(device.c_str(), reg.c_str(), value.c_str()));
}

void PimbrelWindow::SetAsDouble(bool nonVolatile) {
    bool isNumber = false;
    const double value = writeEdit2_->text().toDouble(&isNumber);
    // The toolkit reads "nan" and "inf" as numbers; no register holds them.
    if (!isNumber || !std::isfinite(value)) return ShowConversionError(writeEdit2_->text(), "floating point");
    const std::string device = Latin1(devNameEdit_);
    const std::string reg = Latin1(regNameEdit_);
    ShowResult(nonVolatile ? library_.SetRegNVFromDouble(device.c_str(), reg.c_str(), value)
                           : library_.SetRegFromDouble(device.c_str(), reg.c_str(), value));
}

void PimbrelWindow::StartLog() {
    bool isInteger = false;
    // Only the text's conversion is checked here; the library answers FM_LOG_TOO_BIG for a size
    // outside 1 to 1048576.
    const int size = logSizeEdit_->text().toInt(&isInteger);
    if (!isInteger) return ShowConversionError(logSizeEdit_->text(), "integer");
    ShowResult(library_.LogRegStart(Latin1(devNameEdit_).c_str(), Latin1(regNameEdit_).c_str(), size));
}

void PimbrelWindow::StopLog() {
    ShowResult(library_.LogRegStop(Latin1(devNameEdit_).c_str(), Latin1(regNameEdit_).c_str()));
}

void PimbrelWindow::ListLog(bool asDouble) {
    // Log lines are not register lines, so clicks are turned off and the hint removed;
    // registerLines_ is left as it was.
    memo1_->setToolTip(QString());
    lineClicksActive_ = false;
    memo1_->clear();
    // Collects every code returned. Only its top bit, which FM_LOG_OVERFLOW sets, is used at the
    // end.
    std::uint32_t overflow = 0;
    for (;;) {
        Buffer text{};
        double number = 0.0;
        int stamp = 0;
        // The names are read again on each pass, from the edits as they are now.
        const std::string device = Latin1(devNameEdit_);
        const std::string reg = Latin1(regNameEdit_);
        const int code = asDouble
                             ? library_.GetRegFromLogAsDouble(device.c_str(), reg.c_str(), &number, &stamp)
                             : library_.GetRegFromLogAsString(device.c_str(), reg.c_str(), text.data(), kTextSize,
                                                              &stamp);
        if (code != FM_OK && code != FM_LOG_OVERFLOW) {
            // Example: codes FM_OK, FM_LOG_OVERFLOW, FM_OK, then FM_LOG_EMPTY leave the top bit
            // set, so one FM_LOG_OVERFLOW message follows the whole listing. Without a drop, the
            // code shown is FM_OK. Any other failure is shown as it is.
            ShowResult(code == FM_LOG_EMPTY ? static_cast<int>(overflow & 0x80000000u) : code);
            return;
        }
        const QString value = asDouble ? Number(number) : QString::fromLatin1(text.data());
        // Each entry becomes one line: the value, "  @  ", then the time stamp in milliseconds.
        memo1_->appendPlainText(value + kLogSeparator + QString::number(stamp));
        overflow |= static_cast<std::uint32_t>(code);
    }
}

void PimbrelWindow::ShowResult(int code) {
    // MessageForResult can give no message, and then nothing is shown.
    const auto message = MessageForResult(code);
    if (!message) return;
    // A modal box with no icon; exec blocks until OK is pressed.
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(message->caption.c_str()),
                    QString::fromLatin1(message->text.c_str()), QMessageBox::Ok, this);
    box.exec();
}

void PimbrelWindow::ShowConversionError(const QString& text, const char* kind) {
    // Example: a port edit holding "x" shows 'x' is not a valid integer value.
    QMessageBox::critical(this, "Pimbrel", QString("'%1' is not a valid %2 value").arg(text, kind));
}

}  // namespace pimbrel
