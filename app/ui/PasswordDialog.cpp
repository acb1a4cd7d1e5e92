/*
 * A modal dialog with a prompt, a masked line edit and OK/Cancel; the caller runs exec and reads
 * Password after it returns Accepted.
 */
#include "app/ui/PasswordDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessaline {

PasswordDialog::PasswordDialog(QWidget* parent) : QDialog(parent), password_(new QLineEdit(this)) {
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Password Dialog"));
    setModal(true);

    auto* prompt =
        new QLabel(QStringLiteral("Enter password for access. Wrong password will downgrade rights to the user level"), this);
    prompt->setObjectName(QStringLiteral("Label1"));
    prompt->setWordWrap(true);
    password_->setObjectName(QStringLiteral("edPassword"));
    // The entry is masked; the style sheet then sets the mask character.
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    // This is the default button, so Enter in the box accepts.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects as well

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(password_);
    layout->addLayout(buttons);
}

// Read after exec returns; the text stays until the next showing clears it.
std::string PasswordDialog::Password() const { return password_->text().toStdString(); }

void PasswordDialog::showEvent(QShowEvent* event) {
    // Cleared on each showing so an earlier entry is never offered again, and focused so typing
    // starts at once.
    password_->clear();
    password_->setFocus();
    QDialog::showEvent(event);
}

}  // namespace tessaline
