// TidProgDlg, the "ID programmer": sends the current device a new node address or a
// new name, one frame each, refused with a message box when what was typed does not
// fit. The device does not confirm; "Refresh menu" shows the change. The fields keep
// their texts between showings.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tessaline {

class Workbench;

class IdProgrammerDialog : public QDialog {
    Q_OBJECT

public:
    // currentNode: the main window's current node address, 254 for none.
    IdProgrammerDialog(Workbench& bench, std::function<std::uint8_t()> currentNode, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SendNewId();
    void SendNewName();
    void Refused(const std::string& text);

    Workbench& bench_;
    std::function<std::uint8_t()> currentNode_;
    std::uint8_t device_ = 0;
    QLabel* deviceLine_;
    QLineEdit* newId_;
    QToolButton* sendId_;
    QLineEdit* newName_;
    QToolButton* sendName_;
};

}  // namespace tessaline
