// Acts on a modal dialog from inside its own event loop: the test sets this up, then
// makes the call that opens the dialog and does not return until it closes.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tessaline::testing {

template <typename Dialog>
class WhenModal {
public:
    // act must close the dialog. Gives up after timeoutMs without a dialog.
    explicit WhenModal(std::function<void(Dialog*)> act, int timeoutMs = 5000) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, ticksLeft = timeoutMs / 5]() mutable {
            if (--ticksLeft < 0) timer_.stop();
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) return;
            timer_.stop();
            ++seen_;
            act_(dialog);
        });
        timer_.start();
    }

    int Seen() const { return seen_; }

private:
    std::function<void(Dialog*)> act_;
    QTimer timer_;
    int seen_ = 0;
};

// Closes every message box that opens while it lives, keeping its text, icon and
// caption.
class MessageBoxCloser {
public:
    MessageBoxCloser() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            texts_ << box->text();
            icons_ << box->icon();
            captions_ << box->windowTitle();
            // A question (a file dialog's "replace it?") is answered yes.
            QAbstractButton* answer = box->button(QMessageBox::Ok);
            box->button(answer != nullptr ? QMessageBox::Ok : QMessageBox::Yes)->click();
        });
        timer_.start();
    }
    const QStringList& Texts() const { return texts_; }
    const QList<QMessageBox::Icon>& Icons() const { return icons_; }
    const QStringList& Captions() const { return captions_; }

private:
    QTimer timer_;
    QStringList texts_;
    QList<QMessageBox::Icon> icons_;
    QStringList captions_;
};

}  // namespace tessaline::testing
