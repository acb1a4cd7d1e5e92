// The value editor driven with keys, clicks and the wheel.
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include "ModalDriver.h"
#include "RecordingUserPort.h"
#include "app/Workbench.h"
#include "app/menus/ValueConvert.h"
#include "app/ui/ItemEditor.h"
#include "tests/browse/MakeItem.h"

namespace tessaline {

using testing::MakeItem;

namespace {

// Rights given to the items that these tests edit and write at AccessLevel::User.
constexpr std::uint8_t kUserWritableNv = 0x4C;

// The editor on a workbench of its own, not connected: the verbs give the items
// their values; writes records each value written, with its "Program" flag.
struct Editor {
    Editor() {
        editor.show();
        editor.activateWindow();
        // The window must be active so that key clicks and focus reach the edit box.
        if (!QTest::qWaitForWindowActive(&editor)) qWarning("editor window not active");
    }
    template <typename T>
    T* Get(const char* name) const {
        auto* control = editor.findChild<T*>(QString::fromLatin1(name));
        if (control == nullptr) qFatal("no control %s", name);
        return control;
    }
    QLineEdit* Edit() const { return Get<QLineEdit>("Edit"); }
    ~Editor() { user.BeginShutdown(); }

    testing::RecordingUserPort user;
    // user is declared before bench and bench before editor, so each exists before the member that
    // uses it.
    Workbench bench{user, "."};
    QList<bool> writes;
    ItemEditor editor{{[this](const MenuItemType& item, std::string_view text, bool program) {
                           EditorEntry entry = bench.WriteValue(item, text, program);
                           // Only entries whose outcome is Write are recorded, each with its
                           // Program flag.
                           if (entry.outcome == EditorEntry::Outcome::Write) writes.push_back(program);
                           return entry;
                       },
                       [this](const MenuItemType& item, int delta) {
                           std::optional<TaggedValue> stepped = bench.StepValue(item, delta);
                           // Each step that returns a value is recorded as a write without the
                           // Program flag.
                           if (stepped) writes.push_back(false);
                           return stepped;
                       }}};
};

}  // namespace

class ItemEditorTest : public QObject {
    Q_OBJECT

private slots:
    void theControlsFollowWhatTheLevelMayWrite() {
        Editor e;
        // With no item set, the box shows "0", takes up to 10 characters and hides the enter sign.
        QCOMPARE(e.Edit()->text(), QStringLiteral("0"));
        QCOMPARE(e.Edit()->maxLength(), 10);
        QVERIFY(e.Get<QToolButton>("btEnter")->isHidden());
        QCOMPARE(e.Get<QPushButton>("BtnProgram")->text(), QStringLiteral("Program"));

        auto writable = MakeItem({.rights = kUserWritableNv, .printFormat = "%d rpm", .value = std::int64_t{7}});
        e.editor.SetItem(writable.get(), AccessLevel::User, true);
        QVERIFY(!e.Get<QWidget>("SpinBt")->isHidden());
        QVERIFY(!e.Get<QPushButton>("BtnProgram")->isHidden());
        QVERIFY(e.Edit()->isEnabled());
        QCOMPARE(e.Edit()->text(), QString());  // the value is on its way
        // The unit is taken from the print format "%d rpm".
        QCOMPARE(e.Get<QLabel>("STDim")->text(), QStringLiteral("rpm"));

        // The same item at the Service level hides the spin buttons and Program and disables the
        // box.
        e.editor.SetItem(writable.get(), AccessLevel::Service, true);
        QVERIFY(e.Get<QWidget>("SpinBt")->isHidden());
        QVERIFY(e.Get<QPushButton>("BtnProgram")->isHidden());
        QVERIFY(!e.Edit()->isEnabled());

        auto choice = MakeItem({.rights = 0x04, .printFormat = "[Off,On]", .maxValue = std::int64_t{1}});
        // A choice format makes the box read-only; one step up from 0 shows the second entry,
        // "On".
        e.editor.SetItem(choice.get(), AccessLevel::User, true);
        QVERIFY(e.Edit()->isReadOnly());
        QVERIFY(!e.Get<QWidget>("SpinBt")->isHidden());
        QTest::mouseClick(e.Get<QToolButton>("SpinBtUp"), Qt::LeftButton);
        QCOMPARE(e.Edit()->text(), QStringLiteral("On"));

        e.editor.SetItem(writable.get(), AccessLevel::User, false);
        // With the last argument false, the item's stored value 7 is shown at once, and the box
        // stays disabled without the enter sign.
        QCOMPARE(e.Edit()->text(), QStringLiteral("7"));
        QVERIFY(!e.Edit()->isEnabled());
        QVERIFY(e.Get<QToolButton>("btEnter")->isHidden());
    }

    void arrivingValuesShowUntilTheUserTypes() {
        Editor e;
        auto item = MakeItem({.rights = kUserWritableNv});
        e.editor.SetItem(item.get(), AccessLevel::User, true);
        e.editor.ShowArrivedValue(QStringLiteral("12"));
        // While the user has not typed, an arrived value replaces the text and the enter sign
        // stays hidden.
        QCOMPARE(e.Edit()->text(), QStringLiteral("12"));
        QVERIFY(e.Get<QToolButton>("btEnter")->isHidden());

        QTest::keyClick(e.Edit(), Qt::Key_End);
        QTest::keyClicks(e.Edit(), QStringLiteral("3"));
        QVERIFY(!e.editor.LiveEdit());
        QVERIFY(!e.Get<QToolButton>("btEnter")->isHidden());
        e.editor.ShowArrivedValue(QStringLiteral("14"));
        // Once the user has typed, LiveEdit is false, the enter sign shows, and later arrivals
        // leave "123" alone.
        QCOMPARE(e.Edit()->text(), QStringLiteral("123"));
    }

    // The item's stored value may be old: until its answer arrives the box is empty
    // and neither "Program" nor Enter sends anything.
    void nothingIsWrittenBeforeTheValueArrives() {
        Editor e;
        auto item = MakeItem({.rights = kUserWritableNv, .value = std::int64_t{5}});
        e.editor.SetItem(item.get(), AccessLevel::User, true);
        auto* program = e.Get<QPushButton>("BtnProgram");
        QVERIFY(!program->isHidden());
        QVERIFY(!program->isEnabled());
        e.editor.WriteFromEditor(true);
        e.editor.WriteFromEditor(false);
        // Neither write path sends anything while no value has arrived.
        QCOMPARE(e.writes.size(), 0);
        QCOMPARE(e.Edit()->text(), QString());

        e.editor.ShowArrivedValue(QStringLiteral("12"));
        QVERIFY(program->isEnabled());
        QTest::mouseClick(program, Qt::LeftButton);
        QCOMPARE(e.writes.size(), 1);
        // After the value arrives, Program is enabled and writes the shown 12 to the item.
        QCOMPARE(ToInteger(item->Value()), 12);

        // A value the user types is the user's to write.
        e.editor.SetItem(item.get(), AccessLevel::User, true);
        // Setting the item again resets its arrival state, so Program is disabled until the user
        // types.
        QVERIFY(!program->isEnabled());
        QTest::keyClicks(e.Edit(), QStringLiteral("7"));
        QVERIFY(program->isEnabled());
        QTest::mouseClick(program, Qt::LeftButton);
        QCOMPARE(e.writes.size(), 2);
        QCOMPARE(ToInteger(item->Value()), 7);
    }

    void enterWritesANewValueLimitedAndProgramWritesEvenTheSame() {
        Editor e;
        auto item = MakeItem({.rights = kUserWritableNv, .value = std::int64_t{5}});
        e.editor.SetItem(item.get(), AccessLevel::User, true);
        e.editor.ShowArrivedValue(QStringLiteral("5"));

        QTest::keyClick(e.Edit(), Qt::Key_Return);  // nothing typed: btEnter hidden, no write
        QCOMPARE(e.writes.size(), 0);

        e.Edit()->selectAll();
        QTest::keyClicks(e.Edit(), QStringLiteral("1500"));
        QTest::keyClick(e.Edit(), Qt::Key_Return);
        QCOMPARE(e.writes.size(), 1);
        QCOMPARE(e.writes[0], false);
        // 1500 is written as 1000, the limit this item gets, with the Program flag false, and the
        // box then shows the written value.
        QCOMPARE(ToInteger(item->Value()), 1000);
        QCOMPARE(e.Edit()->text(), QStringLiteral("1000"));
        QVERIFY(e.Get<QToolButton>("btEnter")->isHidden());

        e.Edit()->selectAll();
        QTest::keyClicks(e.Edit(), QStringLiteral("1000"));
        QTest::keyClick(e.Edit(), Qt::Key_Return);
        // Pressing Return on the stored value itself writes nothing.
        QCOMPARE(e.writes.size(), 1);  // the stored value unchanged

        QTest::mouseClick(e.Get<QPushButton>("BtnProgram"), Qt::LeftButton);
        QCOMPARE(e.writes.size(), 2);
        // Program writes the unchanged value, with the flag true.
        QCOMPARE(e.writes[1], true);
    }

    // A str8 register takes eight characters; the box then shows what was written.
    void aTextRegisterTakesWhatItHolds() {
        Editor e;
        auto text = MakeItem({.rights = kUserWritableNv, .type = DataType::Str8, .printFormat = "%s",
                              .value = std::string("old")});
        e.editor.SetItem(text.get(), AccessLevel::User, true);
        QCOMPARE(e.Edit()->maxLength(), 8);
        QTest::keyClicks(e.Edit(), QStringLiteral("ABCDEFGHIJ"));
        // With a maximum length of 8, typing ten characters keeps the first eight.
        QCOMPARE(e.Edit()->text(), QStringLiteral("ABCDEFGH"));
        e.Edit()->setText(QStringLiteral("ab\u20AC"));  // a character the device cannot hold
        QTest::keyClick(e.Edit(), Qt::Key_Return);
        QCOMPARE(e.writes.size(), 1);
        // The euro sign is written, and the box then shows "?" in its place.
        QCOMPARE(e.Edit()->text(), QStringLiteral("ab?"));

        auto number = MakeItem({.rights = kUserWritableNv});
        e.editor.SetItem(number.get(), AccessLevel::User, true);
        // Switching to a number item restores the length of 10.
        QCOMPARE(e.Edit()->maxLength(), 10);
    }

    // The enter sign appears beside the box without pushing "Program" aside, in a row
    // that leaves the editor room as the main window's does.
    void programStaysInPlaceWhenTheEnterSignShows() {
        QWidget row;
        auto* editor = new ItemEditor({});  // nothing is written here
        auto* layout = new QHBoxLayout(&row);
        layout->addWidget(editor);
        layout->addStretch();
        layout->addWidget(new QLabel(QStringLiteral("V0.01")));
        row.resize(500, 40);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        auto item = MakeItem({.rights = kUserWritableNv});
        editor->SetItem(item.get(), AccessLevel::User, true);
        editor->ShowArrivedValue(QStringLiteral("5"));
        auto* program = row.findChild<QPushButton*>(QStringLiteral("BtnProgram"));
        // Posted layout requests are handled now, so positions are read from the layout as shown.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // the layout as shown
        const int before = program->mapTo(&row, QPoint(0, 0)).x();
        QTest::keyClicks(row.findChild<QLineEdit*>(QStringLiteral("Edit")), QStringLiteral("1"));
        QVERIFY(row.findChild<QToolButton*>(QStringLiteral("btEnter"))->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Program's position is the same before and after the enter sign appears.
        QCOMPARE(program->mapTo(&row, QPoint(0, 0)).x(), before);
    }

    void aTextThatIsNoNumberIsReportedAndChangesNothing() {
        Editor e;
        auto item = MakeItem({.rights = kUserWritableNv, .value = std::int64_t{5}});
        e.editor.SetItem(item.get(), AccessLevel::User, true);
        testing::MessageBoxCloser boxes;
        e.Edit()->selectAll();
        QTest::keyClicks(e.Edit(), QStringLiteral("1,5"));
        QTest::keyClick(e.Edit(), Qt::Key_Return);
        QCOMPARE(boxes.Texts(), QStringList{QStringLiteral("'1,5' is not a valid floating point value")});
        QCOMPARE(e.writes.size(), 0);
        // The refused text writes nothing, and the item keeps its 5.
        QCOMPARE(ToInteger(item->Value()), 5);
    }

    void stepsStayWithinTheLimitsAndTheWheelStepsOncePerNotch() {
        Editor e;
        auto item = MakeItem({.rights = kUserWritableNv, .minValue = std::int64_t{2}, .value = std::int64_t{3}});
        e.editor.SetItem(item.get(), AccessLevel::User, true);
        QTest::mouseClick(e.Get<QToolButton>("SpinBtDown"), Qt::LeftButton);
        QTest::mouseClick(e.Get<QToolButton>("SpinBtDown"), Qt::LeftButton);
        QCOMPARE(e.Edit()->text(), QStringLiteral("2"));
        QCOMPARE(ToInteger(item->Value()), 2);
        // From 3 with a minimum of 2, two clicks end at 2, and writes then holds two entries.
        QCOMPARE(e.writes.size(), 2);

        e.Get<QPushButton>("BtnProgram")->setFocus();
        QVERIFY(!e.editor.TakeWheel(120));  // the box has no focus: left to the window
        e.Edit()->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(e.Edit()->hasFocus(), 2000);
        // 240 gives one step, from 2 to 3, not two; the other 120 are kept for the next turn.
        QVERIFY(e.editor.TakeWheel(240));
        QCOMPARE(e.Edit()->text(), QStringLiteral("3"));
        QVERIFY(e.editor.TakeWheel(60));
        QCOMPARE(e.Edit()->text(), QStringLiteral("4"));  // 120 were left over
        QVERIFY(e.editor.TakeWheel(50));  // 110 collected: no step
        QCOMPARE(e.Edit()->text(), QStringLiteral("4"));
        // writes holds four entries: the two clicks and the two wheel steps.
        QCOMPARE(e.writes.size(), 4);
    }
};

}  // namespace tessaline

QTEST_MAIN(tessaline::ItemEditorTest)
#include "test_item_editor.moc"
