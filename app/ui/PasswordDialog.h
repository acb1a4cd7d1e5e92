// "Password Dialog": asks for the access password.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace tessaline {

class PasswordDialog : public QDialog {
    Q_OBJECT

public:
    explicit PasswordDialog(QWidget* parent = nullptr);

    // The text entered; the box is emptied each time the dialog is shown.
    std::string Password() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* password_;
};

}  // namespace tessaline
