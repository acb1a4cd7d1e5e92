// A spinner of two arrow buttons bound to an edit box: the arrows step the integer
// in the edit between a minimum and a maximum, without wrapping around. The edit
// stays free text; a text that is no integer is stepped from the last position.
#pragma once

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace pimbrel {

class UpDown : public QWidget {
    Q_OBJECT

public:
    UpDown(QLineEdit& buddy, int minimum, int maximum, int position, QWidget* parent);
    int Position() const { return position_; }

private:
    void resizeEvent(QResizeEvent* event) override;
    void Step(int by);

    QLineEdit& buddy_;
    int minimum_;
    int maximum_;
    int position_;
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace pimbrel
