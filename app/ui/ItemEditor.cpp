/*
 * A one-line value editor for the current menu item: a text box, spin arrows, a unit label, a
 * hidden enter button and a Program button. SetItem lays it out from SetupEditor. When connected
 * it empties the box to await a value; otherwise it shows the item's stored value in a disabled
 * box. Arriving values overwrite the box only while liveEdit_ holds, and typing or clicking into
 * the box ends that. holdsValue_ gates writing and enables Program. The arrows and the wheel step
 * through verbs_.step, while the enter button, Return and Program send the text through
 * verbs_.write.
 */
#include "app/ui/ItemEditor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/menus/ValueCodec.h"
#include "app/menus/ValueText.h"

namespace tessaline {

namespace {

constexpr int kEditLength = 10;

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFixedSize(17, 12);
    // No focus, so clicking an arrow leaves the focus in the box; TakeWheel needs that focus.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

ItemEditor::ItemEditor(Verbs verbs, QWidget* parent)
    : QWidget(parent),
      verbs_(std::move(verbs)),
      edit_(new QLineEdit(QStringLiteral("0"), this)),
      spin_(new QWidget(this)),
      unit_(new QLabel(this)),
      enter_(new QToolButton(this)),
      program_(new QPushButton(QStringLiteral("Program"), this)) {
    edit_->setObjectName(QStringLiteral("Edit"));
    edit_->setMaxLength(kEditLength);
    QFont mono(QStringLiteral("Courier New"), 12);
    mono.setStyleHint(QFont::TypeWriter);
    edit_->setFont(mono);
    // The filter catches Return, and ends live updating when the user types or clicks into the
    // box.
    edit_->installEventFilter(this);

    spin_->setObjectName(QStringLiteral("SpinBt"));
    auto* up = ArrowButton(Qt::UpArrow, spin_);
    up->setObjectName(QStringLiteral("SpinBtUp"));
    auto* down = ArrowButton(Qt::DownArrow, spin_);
    down->setObjectName(QStringLiteral("SpinBtDown"));
    auto* arrows = new QVBoxLayout(spin_);
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(up);
    arrows->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });

    unit_->setObjectName(QStringLiteral("STDim"));
    QFont bold = unit_->font();
    bold.setBold(true);
    unit_->setFont(bold);

    enter_->setObjectName(QStringLiteral("btEnter"));
    enter_->setText(QStringLiteral("\u21B5"));
    enter_->setToolTip(QStringLiteral("Write the value"));
    // Hidden, it keeps its room: "Program" stays where the user expects it.
    QSizePolicy keepRoom = enter_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    enter_->setSizePolicy(keepRoom);
    enter_->hide();
    connect(enter_, &QToolButton::clicked, this, [this] { WriteFromEditor(false); });

    program_->setObjectName(QStringLiteral("BtnProgram"));
    connect(program_, &QPushButton::clicked, this, [this] { WriteFromEditor(true); });

    // Whoever changes the text, the user may now send it.
    connect(edit_, &QLineEdit::textChanged, this, [this] {
        if (edit_->isEnabled()) enter_->show();
    });
    // textEdited fires only for user edits, and marks the box as holding a value to write.
    connect(edit_, &QLineEdit::textEdited, this, [this] { SetHoldsValue(true); });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(edit_);
    row->addWidget(spin_);
    row->addWidget(unit_);
    row->addWidget(enter_);
    row->addWidget(program_);
    row->addStretch();
}

void ItemEditor::SetItem(const MenuItemType* item, AccessLevel level, bool connected) {
    item_ = item;
    // Live updating ends here and resumes only for a connected item below.
    liveEdit_ = false;
    const EditorLayout layout =
        item != nullptr ? SetupEditor(item->displayKind, item->rights, level) : EditorLayout{};
    spin_->setVisible(layout.spinVisible);
    program_->setVisible(layout.programVisible);
    edit_->setEnabled(layout.editEnabled);
    edit_->setReadOnly(layout.editReadOnly);
    // A text register holds fewer characters than the box shows.
    const bool str8 = item != nullptr && item->displayKind == DisplayKind::Text && item->type == DataType::Str8;
    edit_->setMaxLength(str8 ? static_cast<int>(kStr8Size) : kEditLength);
    unit_->setText(item != nullptr ? QString::fromStdString(item->unit) : QString());
    if (connected) {
        // Connected: the box is emptied and Program stays disabled until a value arrives or the
        // user types one.
        edit_->clear();
        SetHoldsValue(false);
        liveEdit_ = item != nullptr;
    } else {
        if (item != nullptr) ShowValue(item->Value());
        else edit_->clear();
        SetHoldsValue(item != nullptr);
        // Not connected: the value is shown, but the box is disabled.
        edit_->setEnabled(false);
    }
    // Hidden last, because setText and clear above may have shown it.
    enter_->hide();
}

void ItemEditor::ShowArrivedValue(const QString& text) {
    // Ignored once the user has typed or clicked into the box, so the user's text is not
    // overwritten.
    if (!liveEdit_) return;
    edit_->setText(text);
    SetHoldsValue(true);
    enter_->hide();
}

void ItemEditor::ShowValue(const TaggedValue& value) {
    // item_ must not be null; every caller checks it first.
    edit_->setText(QString::fromStdString(ValueText(*item_, value)));
}

void ItemEditor::SetHoldsValue(bool holds) {
    holdsValue_ = holds;
    program_->setEnabled(holds);
}

void ItemEditor::Step(int delta) {
    if (item_ == nullptr) return;
    if (const auto stepped = verbs_.step(*item_, delta)) {
        ShowValue(*stepped);
        SetHoldsValue(true);
    }
    enter_->hide();
}

bool ItemEditor::TakeWheel(int delta) {
    // Returns true whenever the box has focus and the arrows show, even if wheel_.Take yields no
    // whole step, so the wheel event is taken.
    if (!edit_->hasFocus() || spin_->isHidden()) return false;
    if (const int step = wheel_.Take(delta); step != 0) Step(step);
    return true;
}

void ItemEditor::WriteFromEditor(bool program) {
    // Nothing is sent unless the box holds a value; the enter button is still hidden.
    if (item_ != nullptr && holdsValue_) {
        const EditorEntry entry = verbs_.write(*item_, edit_->text().toStdString(), program);
        if (entry.outcome == EditorEntry::Outcome::NotANumber) {
            QMessageBox::critical(this, QStringLiteral("Error"),
                                  QStringLiteral("'%1' is not a valid floating point value").arg(edit_->text()),
                                  QMessageBox::Ok);
            // Returns early on a parse error, so the enter button stays visible for another try.
            return;
        }
        // The box shows what was written, or the value kept.
        if (item_->displayKind != DisplayKind::Enumeration) ShowValue(entry.value);
    }
    enter_->hide();
}

bool ItemEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_) {
        // The user is typing or pointing into the box: arriving values no longer overwrite it.
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) liveEdit_ = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Return writes only while the enter button shows, that is after the text changed.
            // Otherwise the key passes on.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !enter_->isHidden()) {
                WriteFromEditor(false);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace tessaline
