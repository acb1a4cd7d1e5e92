// The value editor row: the edit box, the spin button, the unit, the enter button
// and "Program". It shows the current item's value and hands the user's steps and
// typed texts to the verbs that write them, then shows what they wrote.
#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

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
    // What writes the item's value: the workbench's WriteValue and StepValue.
    struct Verbs {
        std::function<EditorEntry(const MenuItemType& item, std::string_view text, bool program)> write;
        std::function<std::optional<TaggedValue>(const MenuItemType& item, int delta)> step;
    };

    explicit ItemEditor(Verbs verbs, QWidget* parent = nullptr);

    // The item the editor works on (null for none); it must stay alive while it is
    // the editor's. Connected: the box waits for the value to arrive (live edit).
    // Not connected: the box shows the stored value and is disabled.
    void SetItem(const MenuItemType* item, AccessLevel level, bool connected);
    const MenuItemType* Item() const { return item_; }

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowValue(const TaggedValue& value);
    void SetHoldsValue(bool holds);

    Verbs verbs_;
    const MenuItemType* item_ = nullptr;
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
