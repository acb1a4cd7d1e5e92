/*
 * Steps the integer in a bound edit box with two auto-repeating arrow buttons that split the
 * widget's height between them. The edit text is read again on every step, so a number typed into
 * the edit becomes the starting point of the next step.
 */
#include "UpDown.h"

#include <QResizeEvent>
#include <algorithm>

namespace pimbrel {

UpDown::UpDown(QLineEdit& buddy, int minimum, int maximum, int position, QWidget* parent)
    : QWidget(parent),
      buddy_(buddy),
      minimum_(minimum),
      maximum_(maximum),
      position_(position),
      up_(new QToolButton(this)),
      down_(new QToolButton(this)) {
    up_->setObjectName("UpButton");
    down_->setObjectName("DownButton");
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    // While a button is held, auto-repeat keeps sending clicked, and each click is one Step of
    // one.
    up_->setAutoRepeat(true);
    down_->setAutoRepeat(true);
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// A typed integer is clamped first and becomes the position. With max 100 and "500" typed, the up
// arrow gives 100 and the down arrow gives 99. Text that is not an integer keeps the last position
// and is then overwritten with the new number.
void UpDown::Step(int by) {
    bool isInteger = false;
    const int typed = buddy_.text().toInt(&isInteger);
    if (isInteger) position_ = std::clamp(typed, minimum_, maximum_);
    position_ = std::clamp(position_ + by, minimum_, maximum_);
    buddy_.setText(QString::number(position_));
}

void UpDown::resizeEvent(QResizeEvent* event) {
    // On an odd height the down button takes the extra pixel: a height of 21 gives up 10 and down
    // 11.
    const int half = event->size().height() / 2;
    up_->setGeometry(0, 0, event->size().width(), half);
    down_->setGeometry(0, half, event->size().width(), event->size().height() - half);
}

}  // namespace pimbrel
