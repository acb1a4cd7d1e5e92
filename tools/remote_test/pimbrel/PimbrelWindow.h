// Pimbrel's one window: every button calls one function of the remote-control
// library with the names and values typed in and shows its result code; the
// device listing fills the memo, and a click on a register line there copies its
// names and reads its value.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <string>
#include <vector>

#include "FarrowmedeApi.h"
#include "UpDown.h"

namespace pimbrel {

// What the device listing put on one line of the memo.
struct RegisterLine {
    bool isRegister = false;  // false for the heading and device lines
    std::string device;
    std::string reg;
};

class PimbrelWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit PimbrelWindow(FarrowmedeApi& library, QWidget* parent = nullptr);

    // One entry per line of the last device listing; grows with the listing.
    const std::vector<RegisterLine>& RegisterLineTable() const { return registerLines_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Connect();
    void Disconnect();
    void ListDevices();
    void LineClicked(int line);
    void SetAsString(bool nonVolatile);
    void SetAsDouble(bool nonVolatile);
    void StartLog();
    void StopLog();
    void ListLog(bool asDouble);

    void AddLine(const QString& text, RegisterLine entry = {});
    void AddRegisterLine(const std::string& device, const char* reg);
    void ShowResult(int code);
    void ShowConversionError(const QString& text, const char* kind);

    FarrowmedeApi& library_;
    std::vector<RegisterLine> registerLines_;
    bool lineClicksActive_ = false;

    QPushButton* button1_;
    QPushButton* disconnectButton_;
    QGroupBox* connTypeGroupBox_;
    QRadioButton* usbRadioButton_;
    QRadioButton* comRadioButton_;
    QLineEdit* comPortEdit_;
    UpDown* upDown1_;
    QPushButton* getLogButton_;
    QPushButton* getRegsButton_;
    QPushButton* getLogAsDblButton_;
    QPlainTextEdit* memo1_;
    QLineEdit* devNameEdit_;
    QLineEdit* regNameEdit_;
    QPushButton* setButton_;
    QPushButton* setNVButton_;
    QLineEdit* writeEdit_;
    QPushButton* setButton2_;
    QPushButton* setNVButton2_;
    QLineEdit* writeEdit2_;
    QPushButton* logButton_;
    QLineEdit* logSizeEdit_;
    QPushButton* logStopButton_;
};

}  // namespace pimbrel
