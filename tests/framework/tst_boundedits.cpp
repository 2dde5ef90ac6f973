/*
 * Checks the data-bound edits and combo box as a user meets them: what typing, leaving, posting,
 * Esc and rebinding do to the control, the field and the data set's state. Each test makes its own
 * Fixture, binds controls to fields of its one row, and in most cases shows the window, since
 * focus changes drive much of the behaviour. Text is held in the control first and reaches the
 * field when the focus leaves or the data set is posted. The tests compare the two at each stage.
 */
#include "TestSupport.h"
#include "DataSource.h"
#include "KQEditUnit.h"
#include "KQLEditUnit.h"

#include <QSignalSpy>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

// One room row in memory, a data source over it, and a shown window with the
// bound controls under test and a plain edit to move the focus to.
struct Fixture {
    // The order of these members matters: they are destroyed in reverse, so the window and its
    // controls go first, then the data source, then the data set.
    Dataset ds;
    DataSource src;
    QWidget w;
    QLineEdit *other = nullptr;
    Fixture()
    {
        ds.defineField("ROOM_ID", FieldType::String, 10);
        ds.defineField("BUILD_AREA", FieldType::Decimal, 0, 2);
        ds.defineField("FLOORS", FieldType::Integer);
        ds.defineField("SELL_DATE", FieldType::Date);
        ds.open();
        ds.append();
        ds["ROOM_ID"]->setText("101");
        ds["BUILD_AREA"]->setText("89.5");
        ds["FLOORS"]->setValue(3);
        ds["SELL_DATE"]->setText("2026-12-21");
        // Posting leaves the data set in browse state, so a later Edit state can only come from
        // the control under test.
        ds.post();
        src.setDataset(&ds);
        // add() works through the window's layout, so the layout must exist before the first
        // control is added.
        new QVBoxLayout(&w);
        other = add(new QLineEdit);
    }
    // The layout makes the control a child of the window, which then owns and deletes it. Callers
    // keep a plain pointer and must not delete it.
    template <typename T> T *add(T *c)
    {
        w.layout()->addWidget(c);
        return c;
    }
    template <typename T> T *bound(const QString &field)
    {
        auto *c = add(new T);
        c->setDataSource(&src);
        c->setDataField(field);
        return c;
    }
    bool show()
    {
        w.show();
        w.activateWindow();
        // Waits for activation, not just exposure, because Qt delivers focus events only in an
        // active window.
        return QTest::qWaitForWindowActive(&w);
    }
    static void focus(QWidget *c)
    {
        // With Tab as the reason a QLineEdit selects its whole text. Keys typed straight after
        // replace the content, so tests that want to append press End first.
        c->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    QString value(const QString &f) { return ds[f]->asString(); }
};

} // namespace

// The three bound edits of the kit, one row each.
static void controlRows()
{
    // The column holds a word that the tests turn into a control type. Anything other than
    // "button" or "caption" falls through to TKQDBEdit, so a new kind needs its own branch in each
    // test using these rows.
    QTest::addColumn<QString>("control");
    QTest::newRow("button edit") << "button";
    QTest::newRow("caption edit") << "caption";
    QTest::newRow("edit") << "edit";
}

class TestBoundEdits : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    // Typing starts editing; leaving writes the text into the field.
    void typingEditsAndLeavingWrites_data() { controlRows(); }
    void typingEditsAndLeavingWrites()
    {
        QFETCH(QString, control);
        Fixture f;
        // The three controls share QLineEdit as a base, so the same checks run on each through
        // this pointer.
        QLineEdit *e = nullptr;
        if (control == "button")
            e = f.bound<TKQDBComboEdit>("ROOM_ID");
        else if (control == "caption")
            e = f.bound<TKQLDBComboEdit>("ROOM_ID");
        else
            e = f.bound<TKQDBEdit>("ROOM_ID");
        QVERIFY(f.show());
        QCOMPARE(e->text(), QString("101"));
        QCOMPARE(e->maxLength(), 10); // the text field's width
        if (control != "edit")
            QVERIFY(e->isReadOnly()); // read-only until the link edits
        Fixture::focus(e);
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, "A");
        QCOMPARE(f.ds.state(), DatasetState::Edit);
        QVERIFY(!e->isReadOnly());
        QCOMPARE(e->text(), QString("101A"));
        // The control already shows "101A" while the field still has "101": typing changes the
        // state of the data set, not yet its value.
        QCOMPARE(f.value("ROOM_ID"), QString("101"));
        Fixture::focus(f.other);
        QCOMPARE(f.value("ROOM_ID"), QString("101A"));
        f.ds.post();
        QCOMPARE(f.ds.state(), DatasetState::Browse);
        // Back in browse state the two combo edits lock themselves again. The plain bound edit is
        // left out here, as in the check before typing.
        if (control != "edit")
            QVERIFY(e->isReadOnly());
    }

    // Posting asks the focused editor for its pending text first.
    void postTakesPendingText()
    {
        Fixture f;
        auto *e = f.bound<TKQLDBComboEdit>("BUILD_AREA");
        // With this edit type a typed comma becomes a decimal point, so "120,25" reads "120.25".
        // No End is pressed, so the typing replaces the selected old value.
        e->setEditType(etFloat);
        e->setButtonCaption("平米");
        QVERIFY(f.show());
        Fixture::focus(e);
        QTest::keyClicks(e, "120,25");
        QCOMPARE(e->text(), QString("120.25"));
        // The focus is still in the edit, so the value can reach the field only through the post.
        f.ds.post();
        QCOMPARE(f.value("BUILD_AREA"), QString("120.25"));
    }

    // Each row blocks typing by one means only: the first by the read-only setting, the second by
    // switching off direct input.
    void readOnlyAndDirectInput_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("directInput");
        QTest::newRow("read-only link") << true << true;
        QTest::newRow("no direct input") << false << false;
    }
    void readOnlyAndDirectInput()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, directInput);
        Fixture f;
        auto *e = f.bound<TKQDBComboEdit>("ROOM_ID");
        e->setReadOnly(readOnly);
        e->setDirectInput(directInput);
        QCOMPARE(e->dataLink()->readOnly(), readOnly);
        QSignalSpy clicks(e, &TKQCustomComboEdit::OnButtonClick);
        QVERIFY(f.show());
        Fixture::focus(e);
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, "B");
        // Had both keys been accepted, the text would again be "101". The check that the data set
        // is still in browse state rules that out.
        QTest::keyClick(e, Qt::Key_Backspace);
        QCOMPARE(e->text(), QString("101"));
        QCOMPARE(f.ds.state(), DatasetState::Browse);
        // The button still opens its picker.
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(clicks.count(), 1);
    }

    // A character the field cannot take is refused, whatever the edit type lets pass.
    void fieldRefusesCharacters_data()
    {
        // Characters are judged one at a time, not as a whole number: "1a+2" loses only the "a",
        // and "1+2" is appended although it is no valid integer.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("appended");
        QTest::newRow("integer") << "FLOORS" << "1a+2" << "1+2";
        QTest::newRow("decimal") << "BUILD_AREA" << "x5e" << "5";
        QTest::newRow("text takes all") << "ROOM_ID" << "x5" << "x5";
    }
    void fieldRefusesCharacters()
    {
        QFETCH(QString, field);
        QFETCH(QString, keys);
        QFETCH(QString, appended);
        Fixture f;
        auto *e = f.bound<TKQDBComboEdit>(field);
        QVERIFY(f.show());
        Fixture::focus(e);
        QTest::keyClick(e, Qt::Key_End);
        // The starting text is read from the control, so the test does not depend on how a field
        // formats its value.
        const QString before = e->text();
        QTest::keyClicks(e, keys);
        QCOMPARE(e->text(), before + appended);
    }

    // Esc never undoes what was typed: the text stays and leaving writes it.
    void escapeKeepsTypedText_data() { controlRows(); }
    void escapeKeepsTypedText()
    {
        QFETCH(QString, control);
        Fixture f;
        QLineEdit *e = nullptr;
        if (control == "button")
            e = f.bound<TKQDBComboEdit>("ROOM_ID");
        else if (control == "caption")
            e = f.bound<TKQLDBComboEdit>("ROOM_ID");
        else
            e = f.bound<TKQDBEdit>("ROOM_ID");
        QVERIFY(f.show());
        Fixture::focus(e);
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, "99");
        QTest::keyClick(e, Qt::Key_Escape);
        // "101" plus the typed "99". An Esc that restored the field's value would show "101" here.
        QCOMPARE(e->text(), QString("10199"));
        Fixture::focus(f.other);
        QCOMPARE(f.value("ROOM_ID"), QString("10199"));
    }

    // Text that does not convert is reported and stays in the edit; the field keeps its value.
    void badTextOnLeaving()
    {
        Fixture f;
        auto *e = f.bound<TKQDBComboEdit>("SELL_DATE");
        e->setEditType(etDate);
        QVERIFY(f.show());
        Fixture::focus(e);
        // Typed over the selected old date. The month 13 cannot be converted, so leaving the edit
        // brings one prompt, and the bad text remains for the user to correct.
        QTest::keyClicks(e, "2026-13-45");
        Fixture::focus(f.other);
        QCOMPARE(prompts().entries().size(), 1);
        QCOMPARE(f.value("SELL_DATE"), QString("2026-12-21"));
        QCOMPARE(e->text(), QString("2026-13-45"));
    }

    // Moves one edit between a text field, a number field, an unknown field and a source that
    // disappears. Width, alignment and text must follow each time, with nothing left over from the
    // previous binding.
    void unboundAndRebound()
    {
        Fixture f;
        auto *e = f.bound<TKQDBComboEdit>("ROOM_ID");
        QCOMPARE(e->maxLength(), 10);
        // The width of the previous text field goes with it.
        e->setDataField("FLOORS");
        // 32767 is QLineEdit's own default, so the limit of 10 from ROOM_ID has been lifted.
        QCOMPARE(e->maxLength(), 32767);
        QCOMPARE(e->text(), QString("3"));
        QVERIFY(e->alignment() & Qt::AlignRight);
        e->setDataField("NO_SUCH_FIELD");
        QCOMPARE(e->text(), QString());
        QVERIFY(e->alignment() & Qt::AlignLeft);
        e->setDataField("ROOM_ID");
        {
            // This source is destroyed at the end of the block while the edit is still bound to
            // it. The edit has to let go of it, or dataSource() would return a dangling pointer.
            DataSource gone;
            e->setDataSource(&gone);
        }
        QVERIFY(!e->dataSource());
        QCOMPARE(e->text(), QString());
    }

    // The bound edit and combo keep the filter and the focus colour of the kit.
    void boundEditAndCombo()
    {
        Fixture f;
        auto *e = f.bound<TKQDBEdit>("FLOORS");
        e->setEditType(etInteger);
        auto *c = f.bound<TKQDBComboBox>("ROOM_ID");
        c->setEditable(true);
        c->addItems({"101", "102"});
        c->setEditType(etInteger);
        QVERIFY(f.show());
        // Taken before the edit gets the focus, to have the normal colour to compare with
        // afterwards.
        const QColor resting = e->Color();
        Fixture::focus(e);
        QCOMPARE(e->Color(), e->ColorOnFocus());
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, "x4");
        // FLOORS holds 3; the "x" is filtered out and the "4" is appended, giving "34".
        QCOMPARE(e->text(), QString("34"));
        // One change of focus does two things to the edit it leaves: its resting colour returns
        // and its text is written to the field.
        Fixture::focus(c);
        QCOMPARE(e->Color(), resting);
        QCOMPARE(f.value("FLOORS"), QString("34"));
        QCOMPARE(c->Color(), c->ColorOnFocus());
        // Puts the cursor behind "101" without a selection, so that "2" is appended, giving
        // "1012", and does not replace the text.
        c->lineEdit()->end(false);
        QTest::keyClicks(c, "a2");
        QCOMPARE(c->currentText(), QString("1012"));
    }
};

VELMORA_TEST_MAIN(TestBoundEdits)
#include "tst_boundedits.moc"
