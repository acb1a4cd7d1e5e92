// The value editor row: the edit box, the spin button, the unit, the enter button
// and "Program". It shows the current item's value and turns the user's steps and
// typed values into the item's new value; sending it is the window's (writeRequested).
#pragma once

#include <QWidget>

#include "app/MenuItemType.h"
#include "app/browse/ValueEditor.h"
#include "app/settings/AccessLevel.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tessaline {

class ItemEditor : public QWidget {
    Q_OBJECT

public:
    explicit ItemEditor(QWidget* parent = nullptr);

    // The item the editor works on (null for none); it must stay alive while it is
    // the editor's. Connected: the box waits for the value to arrive (live edit).
    // Not connected: the box shows the stored value and is disabled.
    void SetItem(MenuItemType* item, AccessLevel level, bool connected);
    MenuItemType* Item() const { return item_; }

    // A value that arrived for the current item; shown while the user is not typing.
    // Until one has arrived (or the user typed or stepped one) the box is empty and
    // "Program" has nothing to write.
    void ShowArrivedValue(const QString& text);
    bool LiveEdit() const { return liveEdit_; }

    // One step up (+1) or down (-1), as the spin button makes it.
    void Step(int delta);
    // A wheel message from anywhere in the window: taken (true) only while the edit
    // box has the focus and the spin button shows; a full notch makes a step.
    bool TakeWheel(int delta);
    // Enter (program false) or "Program" (true).
    void WriteFromEditor(bool program);

signals:
    // The item's value has changed and is to be sent to its device.
    void writeRequested(tessaline::MenuItemType* item, bool program);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowValue();
    void SetHoldsValue(bool holds);

    MenuItemType* item_ = nullptr;
    bool liveEdit_ = false;
    bool holdsValue_ = false;  // the box shows a value of the current item or the user's
    WheelSteps wheel_;
    QLineEdit* edit_;
    QWidget* spin_;
    QLabel* unit_;
    QToolButton* enter_;
    QPushButton* program_;
};

}  // namespace tessaline
