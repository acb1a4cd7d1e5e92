/*
 * Builds the CAN debugger window and carries frames from reporting threads to its list. ShowFrame,
 * on any thread, checks the atomic capture flag and the packed masks, then copies each passing
 * frame into a fixed ring under keptLock_. While capturing, a timer on the GUI thread calls
 * ListKeptFrames every kListingPeriodMs; it empties the ring into the list with the newest at the
 * top and trims the list to kMaxLines. Typed masks take effect only when ApplyMasks packs them
 * into one atomic word, and unticking "Add to list" stops the timer and lists what is still kept.
 */
#include "app/ui/FrameDebugger.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "app/menus/ValueConvert.h"
#include "app/tools/FrameMonitorLine.h"

namespace tessaline {

namespace {

// The three masks in one word, so a reporting thread reads them in one load: per
// mask eight bits of value and an "on" bit.
constexpr std::uint32_t kMaskOn = 0x100;
// Nine bits per slot: bits 0-7 hold the byte and bit 8 is the on flag, so the three slots use bits
// 0-26 of the word.
constexpr int kMaskBits = 9;

// Example: mask 0x12 in slot 1 gives (0x100 | 0x12) << 9 = 0x22400. A switched-off mask
// contributes 0, which leaves its on bit clear.
std::uint32_t PackMask(const std::optional<std::uint8_t>& mask, int slot) {
    return mask ? (kMaskOn | *mask) << (slot * kMaskBits) : 0;
}

// Higher slots stay above bit 8 after the shift, but only the on bit and the low byte are tested.
// Example: 0x22400 >> 9 = 0x112, so the mask is on with value 0x12.
std::optional<std::uint8_t> UnpackMask(std::uint32_t packed, int slot) {
    const std::uint32_t field = packed >> (slot * kMaskBits);
    if ((field & kMaskOn) == 0) return std::nullopt;
    return static_cast<std::uint8_t>(field & 0xFF);
}

// The slot order is source 0, destination 1, register 2, and UnpackMasks reads the same order.
std::uint32_t PackMasks(const FrameMasks& masks) {
    return PackMask(masks.source, 0) | PackMask(masks.destination, 1) | PackMask(masks.reg, 2);
}

FrameMasks UnpackMasks(std::uint32_t packed) { return {UnpackMask(packed, 0), UnpackMask(packed, 1), UnpackMask(packed, 2)}; }

// valid false means the text was not a byte; valid true with no mask means the field was blank, so
// that mask is off.
struct MaskField {
    bool valid = true;
    std::optional<std::uint8_t> mask;
};

// Empty switches the mask off; anything but a byte in hexadecimal is refused.
MaskField ReadMaskField(const QLineEdit& field) {
    // Trimmed, so a field holding only spaces counts as empty and switches the mask off.
    const QString text = field.text().trimmed();
    if (text.isEmpty()) return {};
    const auto value = ParseHexadecimal(text.toStdString());
    // The range check refuses anything outside one byte; for example "100" parses to 256 and is
    // refused.
    if (!value || *value < 0 || *value > 0xFF) return {false, std::nullopt};
    return {true, static_cast<std::uint8_t>(*value)};
}

// A maxLength of 0 keeps QLineEdit's default limit, which is what the RegID field asks for.
QLineEdit* MaskEdit(const char* name, int maxLength, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) edit->setMaxLength(maxLength);
    edit->setFixedWidth(36);
    return edit;
}

}  // namespace

FrameDebugger::FrameDebugger(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      addToList_(new QCheckBox(QStringLiteral("Add to list"), this)),
      destination_(MaskEdit("EdDestination", 2, this)),
      source_(MaskEdit("edSource", 2, this)),
      regId_(MaskEdit("edRegID", 0, this)),
      list_(new QListWidget(this)) {
    setObjectName(QStringLiteral("FrmDebug"));
    setWindowTitle(QStringLiteral("CAN debugger"));
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    // The header and the list share the fixed-pitch font, so the header's columns line up with the
    // formatted lines.
    auto* header = new QLabel(QString::fromLatin1(kFrameMonitorHeader), this);
    header->setObjectName(QStringLiteral("stDebug"));
    header->setFont(fixed);
    list_->setObjectName(QStringLiteral("lbDebug"));
    list_->setFont(fixed);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The columns of the header stand over those of the lines.
    header->setIndent(list_->frameWidth() + list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
    // The longest line is the header's; room for it and the scroll bar.
    const int lineWidth = QFontMetrics(fixed).horizontalAdvance(QString::fromLatin1(kFrameMonitorHeader) + "    ");
    // Twenty lines high; the width is the header plus four spaces, plus room for the vertical
    // scroll bar.
    list_->setFixedSize(lineWidth + list_->verticalScrollBar()->sizeHint().width(),
                        QFontMetrics(fixed).lineSpacing() * 20);
    addToList_->setObjectName(QStringLiteral("cbDebug"));
    auto* masksTitle = new QLabel(QStringLiteral(" Masks (HEX)"), this);
    masksTitle->setObjectName(QStringLiteral("StaticText1"));
    auto* enter = new QToolButton(this);
    enter->setObjectName(QStringLiteral("btEnter"));
    enter->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    enter->setToolTip(QStringLiteral("Apply the masks"));
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QStringLiteral("btClear"));
    // Not auto-default, so Return pressed in the dialog does not trigger Clear.
    clear->setAutoDefault(false);

    auto* controls = new QHBoxLayout;
    controls->addWidget(addToList_);
    controls->addStretch();
    controls->addWidget(masksTitle);
    for (auto [label, edit] : {std::pair{"Destination", destination_}, {"Source", source_}, {"RegID", regId_}}) {
        auto* caption = new QLabel(QString::fromLatin1(label), this);
        caption->setBuddy(edit);
        controls->addWidget(caption);
        controls->addWidget(edit);
    }
    controls->addWidget(enter);
    controls->addSpacing(12);
    controls->addWidget(clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(list_);
    layout->addLayout(controls);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(addToList_, &QCheckBox::toggled, this, &FrameDebugger::SetCapturing);
    connect(enter, &QToolButton::clicked, this, &FrameDebugger::ApplyMasks);
    // Clear empties only the list widget. Frames already in the ring still show up at the next
    // timer tick.
    connect(clear, &QPushButton::clicked, list_, &QListWidget::clear);
    // The timer runs only while capturing; SetCapturing starts and stops it.
    listingTimer_.setInterval(kListingPeriodMs);
    connect(&listingTimer_, &QTimer::timeout, this, &FrameDebugger::ListKeptFrames);
}

void FrameDebugger::ShowFrame(const CanFrame& frame, FrameDirection direction) {
    // Relaxed loads: the flag and the masks are read separately, so a change may take effect a
    // frame or two late on a reporting thread.
    if (!capturing_.load(std::memory_order_relaxed)) return;
    if (!PassesFrameMasks(frame, UnpackMasks(masks_.load(std::memory_order_relaxed)))) return;
    std::lock_guard lock(keptLock_);
    // keptNext_ is the next slot to write. Once the ring is full, this overwrites the oldest kept
    // frame.
    kept_[keptNext_] = {frame, direction};
    keptNext_ = (keptNext_ + 1) % kept_.size();
    // keptCount_ stops at the ring size, so at most the 60 newest frames since the last listing
    // survive.
    if (keptCount_ < kept_.size()) ++keptCount_;
}

void FrameDebugger::ListKeptFrames() {
    std::array<KeptFrame, kMaxLines> batch;
    std::size_t count = 0;
    {
        std::lock_guard lock(keptLock_);
        // Oldest first, so the newest ends up at the top.
        for (std::size_t i = 0; i < keptCount_; ++i)
            batch[i] = kept_[(keptNext_ + kept_.size() - keptCount_ + i) % kept_.size()];
        count = keptCount_;
        // Only the count is reset. keptNext_ stays put, so the ring carries on where it left off.
        keptCount_ = 0;
    }
    if (count == 0) return;
    // Updates are paused during the batch, so the list repaints once instead of once per line.
    list_->setUpdatesEnabled(false);
    for (std::size_t i = 0; i < count; ++i)
        list_->insertItem(0, QString::fromUtf8(FrameMonitorLine(batch[i].frame, batch[i].direction)));
    while (list_->count() > kMaxLines) delete list_->takeItem(list_->count() - 1);
    list_->setUpdatesEnabled(true);
}

// setChecked(false) emits toggled only if the box was ticked; that signal runs
// SetCapturing(false).
void FrameDebugger::StopCapturing() { addToList_->setChecked(false); }

FrameMasks FrameDebugger::Masks() const { return UnpackMasks(masks_.load(std::memory_order_relaxed)); }

void FrameDebugger::SetCapturing(bool on) {
    capturing_.store(on, std::memory_order_relaxed);
    if (on) {
        listingTimer_.start();
        return;
    }
    listingTimer_.stop();
    // Lists the frames kept before capturing stopped, so they are not left waiting in the ring.
    ListKeptFrames();
}

void FrameDebugger::ApplyMasks() {
    const MaskField source = ReadMaskField(*source_);
    const MaskField destination = ReadMaskField(*destination_);
    const MaskField reg = ReadMaskField(*regId_);
    // All three fields are parsed before anything is stored. The first invalid one, in source,
    // destination, RegID order, gets the message and the focus, and the old masks stay in force.
    for (const auto& [field, edit] : {std::pair{source, source_}, {destination, destination_}, {reg, regId_}}) {
        if (field.valid) continue;
        QMessageBox::critical(this, QStringLiteral("Error"),
                              QStringLiteral("'%1' is not a hexadecimal value from 0 to FF").arg(edit->text()),
                              QMessageBox::Ok);
        edit->setFocus();
        return;
    }
    // One store, so a reporting thread never sees a mix of old and new masks.
    masks_.store(PackMasks({source.mask, destination.mask, reg.mask}), std::memory_order_relaxed);
}

void FrameDebugger::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the parent on the first showing only; later showings keep wherever the user
    // moved the window.
    if (placed_ || parentWidget() == nullptr) return;
    placed_ = true;
    move(parentWidget()->geometry().center() - rect().center());
}

}  // namespace tessaline
