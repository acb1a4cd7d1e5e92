/*
 * Builds the ID programmer dialog and sends its two requests through the Workbench. On each
 * showing it reads the device from currentNode_ and disables both send buttons. It enables them
 * only when ProgrammerDeviceLine yields a line for that device among bench_.Devices(). Each send
 * button passes that device and the typed text to the workbench. A returned text is a refusal,
 * shown in an error box.
 */
#include "app/ui/IdProgrammerDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "app/Workbench.h"
#include "app/tools/IdProgrammer.h"

namespace tessaline {

namespace {

// The icon comes from the parent's style, so parent must not be null.
QToolButton* SendButton(const char* name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(parent->style()->standardIcon(QStyle::SP_ArrowRight));
    button->setToolTip(QStringLiteral("Send"));
    return button;
}

}  // namespace

IdProgrammerDialog::IdProgrammerDialog(Workbench& bench, std::function<std::uint8_t()> currentNode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      bench_(bench),
      currentNode_(std::move(currentNode)),
      deviceLine_(new QLabel(QStringLiteral("No device is selected"), this)),
      newId_(new QLineEdit(this)),
      sendId_(SendButton("sbNewID", this)),
      newName_(new QLineEdit(this)),
      sendName_(SendButton("sbNewName", this)) {
    setObjectName(QStringLiteral("idProgDlg"));
    setWindowTitle(QStringLiteral("ID programmer"));
    deviceLine_->setObjectName(QStringLiteral("stDevice"));
    deviceLine_->setMinimumWidth(220);
    newId_->setObjectName(QStringLiteral("edID"));
    newName_->setObjectName(QStringLiteral("edNewName"));
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("CancelBtn"));
    close->setAutoDefault(false);

    auto* idLabel = new QLabel(QStringLiteral("New ID (dec)"), this);
    idLabel->setBuddy(newId_);
    auto* nameLabel = new QLabel(QStringLiteral("New name"), this);
    nameLabel->setBuddy(newName_);
    auto* layout = new QGridLayout(this);
    layout->addWidget(deviceLine_, 0, 0, 1, 3);
    layout->addWidget(idLabel, 1, 0);
    layout->addWidget(newId_, 1, 1);
    layout->addWidget(sendId_, 1, 2);
    layout->addWidget(nameLabel, 2, 0);
    layout->addWidget(newName_, 2, 1);
    layout->addWidget(sendName_, 2, 2);
    layout->addWidget(close, 3, 0, 1, 3, Qt::AlignRight);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(sendId_, &QToolButton::clicked, this, &IdProgrammerDialog::SendNewId);
    connect(sendName_, &QToolButton::clicked, this, &IdProgrammerDialog::SendNewName);
    // The cancel key closes it too (QDialog's Escape).
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void IdProgrammerDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Disabled first, so when no line is found for the device, both buttons stay off for this
    // showing.
    sendId_->setEnabled(false);
    sendName_->setEnabled(false);
    // The device is read once per showing. Both sends use this value even if the main window's
    // current node changes while the dialog is open.
    device_ = currentNode_();
    if (const auto line = ProgrammerDeviceLine(bench_.Devices(), device_)) {
        deviceLine_->setText(QString::fromStdString(*line));
        sendId_->setEnabled(true);
        sendName_->setEnabled(true);
    }
    // Recentred over the parent on every showing.
    if (parentWidget() != nullptr) move(parentWidget()->geometry().center() - rect().center());
}

void IdProgrammerDialog::SendNewId() {
    // An empty result means accepted. The text goes to the workbench as typed, and the workbench
    // decides whether it fits.
    if (const auto refusal = bench_.ProgramNodeAddress(device_, newId_->text().toStdString())) Refused(*refusal);
}

void IdProgrammerDialog::SendNewName() {
    if (const auto refusal = bench_.ProgramName(device_, newName_->text().toStdString())) Refused(*refusal);
}

void IdProgrammerDialog::Refused(const std::string& text) {
    QMessageBox::critical(this, QStringLiteral("Error"), QString::fromStdString(text), QMessageBox::Ok);
}

}  // namespace tessaline
