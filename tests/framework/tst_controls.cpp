/*
 * Checks the key filter for typed entry and the edit controls that use it, first by calling
 * FilterEditKey directly, then by sending real keys, clicks and focus changes to widgets. The
 * widget tests, apart from the dialog one, build a local Window, add the control, call show() and
 * usually Window::focus() before typing, because length limits, colours and input method settings
 * are checked as effects of focus entry. Tests with a matching _data slot run once per row of it.
 * The global settings are shared by all tests, so init() resets them before each run.
 */
#include "TestSupport.h"
#include "KQEditUnit.h"
#include "KQGlobalUnit.h"
#include "KQLEditUnit.h"

#include <QDialog>
#include <QLabel>
#include <QStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

// Makes the enum known to the meta-type system, so that it can be the type of a test data column.
// The macro must stand outside any namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(velmora::TEditTypes)

namespace {

// A shown window holding the controls under test and a plain edit to move the
// focus to, so that entry and exit really happen.
struct Window {
    // Held by value: controls added through the layout become its children and are deleted with
    // the Window at the end of the test, so no test deletes them itself.
    QWidget w;
    QLineEdit *other;
    Window()
    {
        // Must come before the first add(), which asks w for its layout and would otherwise get
        // null.
        new QVBoxLayout(&w);
        other = add(new QLineEdit);
    }
    // Hands c over to the window and returns it with its own type, so that a test can create,
    // insert and keep a control in one expression.
    template <typename T> T *add(T *c)
    {
        w.layout()->addWidget(c);
        return c;
    }
    // Waits for activation, not just for the window to be visible: a widget in an inactive window
    // does not hold the keyboard focus. Callers wrap the result in QVERIFY, so a failed activation
    // ends the test early.
    bool show()
    {
        w.show();
        w.activateWindow();
        return QTest::qWaitForWindowActive(&w);
    }
    // Tab is the default reason because a line edit then selects its whole text, as it does for a
    // user tabbing through a form. Pending events are processed before returning, so that the
    // effects of exit and entry are there to be checked.
    static void focus(QWidget *c, Qt::FocusReason reason = Qt::TabFocusReason)
    {
        c->setFocus(reason);
        QCoreApplication::processEvents();
    }
};

} // namespace

// QtTest runs the private slots in order of declaration. A slot whose name ends in _data only
// fills the table for the slot it is named after, and init() runs before every data row.
class TestControls : public QObject {
    Q_OBJECT
private slots:
    void init() { resetGlobals(); }

    // The character filter itself, key by key.
    void filter_data()
    {
        QTest::addColumn<TEditTypes>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        // The filter may change the length limit, so each row gives it before (maxIn) and after
        // the key (maxOut). In these rows 0 stands for no limit set.
        QTest::addColumn<int>("maxIn");
        QTest::addColumn<QChar>("key");
        QTest::addColumn<QChar>("expected");
        QTest::addColumn<int>("maxOut");
        // The value the filter returns for a key that must not reach the text.
        const QChar no = kRefusedKey;
        QTest::newRow("int digit") << etInteger << "" << 0 << 0 << 0 << QChar('5') << QChar('5') << 0;
        QTest::newRow("int letter") << etInteger << "12" << 2 << 0 << 0 << QChar('a') << no << 0;
        QTest::newRow("int point") << etInteger << "12" << 2 << 0 << 0 << QChar('.') << no << 0;
        // A minus with no limit set makes the limit 11, which leaves ten characters after the
        // sign.
        QTest::newRow("int first minus sets 11") << etInteger << "" << 0 << 0 << 0 << QChar('-') << QChar('-') << 11;
        // The key is refused, yet the limit still goes from 0 to 11, because the text already
        // holds a minus. The digit row with "-1" below shows the same.
        QTest::newRow("int second minus anywhere") << etInteger << "-12" << 1 << 0 << 0 << QChar('-') << no << 11;
        // Only an unset limit is replaced: 5 stays 5.
        QTest::newRow("int minus keeps set limit") << etInteger << "" << 0 << 0 << 5 << QChar('-') << QChar('-') << 5;
        QTest::newRow("int digit after minus text") << etInteger << "-1" << 2 << 0 << 0 << QChar('2') << QChar('2') << 11;
        // Control characters such as backspace and Enter pass the integer filter, or the user
        // could neither delete nor confirm.
        QTest::newRow("int backspace") << etInteger << "1" << 1 << 0 << 0 << QChar('\b') << QChar('\b') << 0;
        QTest::newRow("int enter") << etInteger << "1" << 1 << 0 << 0 << QChar('\r') << QChar('\r') << 0;
        // With the selection starting at 0 and covering "123", even a letter passes. The next row
        // selects from position 1 and the same letter is refused.
        QTest::newRow("int leading selection exempt") << etInteger << "123" << 0 << 3 << 0 << QChar('x') << QChar('x') << 0;
        QTest::newRow("int inner selection filtered") << etInteger << "123" << 1 << 2 << 0 << QChar('x') << no << 0;
        QTest::newRow("float comma becomes point") << etFloat << "12" << 2 << 0 << 0 << QChar(',') << QChar('.') << 0;
        // Comma and point count as the same decimal sign: "1.2" refuses a comma, and "1,2" in the
        // next row refuses a point.
        QTest::newRow("float second comma") << etFloat << "1.2" << 3 << 0 << 0 << QChar(',') << no << 0;
        QTest::newRow("float second point") << etFloat << "1,2" << 3 << 0 << 0 << QChar('.') << no << 0;
        // Unlike the integer rows, a float with a minus keeps its limit at 0.
        QTest::newRow("float second minus") << etFloat << "-1" << 2 << 0 << 0 << QChar('-') << no << 0;
        QTest::newRow("float letter") << etFloat << "" << 0 << 0 << 0 << QChar('e') << no << 0;
        QTest::newRow("float exempt") << etFloat << "1.5" << 0 << 3 << 0 << QChar('e') << QChar('e') << 0;
        // Full-width characters are folded to their ASCII form before the number rules apply:
        // U+FF15 arrives as 5, and U+FF0D in the next row counts as a minus and so sets the limit
        // to 11.
        QTest::newRow("int full-width digit") << etInteger << "1" << 1 << 0 << 0 << QChar(0xFF15) << QChar('5') << 0;
        QTest::newRow("int full-width minus") << etInteger << "" << 0 << 0 << 0 << QChar(0xFF0D) << QChar('-') << 11;
        QTest::newRow("float full-width point") << etFloat << "12" << 2 << 0 << 0 << QChar(0xFF0E) << QChar('.') << 0;
        // Two changes meet here: the full-width comma counts as a comma, and a float turns a comma
        // into a point.
        QTest::newRow("float full-width comma") << etFloat << "12" << 2 << 0 << 0 << QChar(0xFF0C) << QChar('.') << 0;
        QTest::newRow("float full-width second minus") << etFloat << "-1" << 2 << 0 << 0 << QChar(0xFF0D) << no << 0;
        QTest::newRow("string keeps full-width") << etString << "" << 0 << 0 << 0 << QChar(0xFF11) << QChar(0xFF11) << 0;
        QTest::newRow("date slash") << etDate << "2026" << 4 << 0 << 10 << QChar('/') << QChar('/') << 10;
        // For dates a repeated separator is allowed, since the minus may part year, month and day.
        QTest::newRow("date minus twice") << etDate << "2026-12" << 7 << 0 << 10 << QChar('-') << QChar('-') << 10;
        // The exemption for a leading selection does not hold for dates: the letter is refused
        // even with the whole text selected.
        QTest::newRow("date letter even selected") << etDate << "2026" << 0 << 4 << 10 << QChar('x') << no << 10;
        QTest::newRow("time letter passes") << etTime << "" << 0 << 0 << 0 << QChar('a') << QChar('a') << 0;
        QTest::newRow("phone letter passes") << etPhone << "" << 0 << 0 << 0 << QChar('p') << QChar('p') << 0;
        QTest::newRow("string anything") << etString << "" << 0 << 0 << 0 << QChar(0x4E2D) << QChar(0x4E2D) << 0;
    }
    void filter()
    {
        QFETCH(TEditTypes, type);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(int, maxIn);
        QFETCH(QChar, key);
        QFETCH(QChar, expected);
        QFETCH(int, maxOut);
        // The limit is an in-out argument, so a local copy goes in. It can only be compared after
        // the call.
        int max = maxIn;
        QCOMPARE(FilterEditKey(type, key, text, selStart, selLength, max), expected);
        QCOMPARE(max, maxOut);
    }

    // The last argument switches on a strict rule for times: the colon passes, letters and the
    // minus do not. Without it a letter passes, as the time row of filter_data() shows.
    void timeFilterOfCaptionEdits()
    {
        int max = 0;
        QCOMPARE(FilterEditKey(etTime, ':', "12", 2, 0, max, true), QChar(':'));
        QCOMPARE(FilterEditKey(etTime, 'a', "12", 2, 0, max, true), kRefusedKey);
        QCOMPARE(FilterEditKey(etTime, '-', "12", 2, 0, max, true), kRefusedKey);
    }

    // Typing into the real controls: refused characters never reach the text.
    void typing_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<TEditTypes>("type");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        for (const char *c : {"edit", "combo", "buttonedit", "captionedit"}) {
            const QString n = QString::fromLatin1(c);
            // The second minus and the letter are dropped from "-1-2a3", which leaves "-123".
            QTest::newRow(qPrintable(n + " int")) << n << etInteger << "-1-2a3" << "-123";
            // The first comma becomes the point; the second comma, the point after it and the x
            // are refused, so "12,3,.4x" gives "12.34".
            QTest::newRow(qPrintable(n + " float")) << n << etFloat << "12,3,.4x" << "12.34";
            QTest::newRow(qPrintable(n + " float point first")) << n << etFloat << ".5" << ".5";
            // Both separators pass and only the x is lost. The result is 10 characters long, just
            // within the limit that a date edit gets on entry.
            QTest::newRow(qPrintable(n + " date")) << n << etDate << "2026/12-2x1" << "2026/12-21";
            QTest::newRow(qPrintable(n + " phone")) << n << etPhone << "ext 12" << "ext 12";
            QTest::newRow(qPrintable(n + " string")) << n << etString << "A-b.c" << "A-b.c";
        }
        QTest::newRow("edit time letters pass") << "edit" << etTime << "12h30" << "12h30";
        QTest::newRow("buttonedit time letters pass") << "buttonedit" << etTime << "12h30" << "12h30";
        QTest::newRow("captionedit time") << "captionedit" << etTime << "12:3a0" << "12:30";
    }
    void typing()
    {
        QFETCH(QString, control);
        QFETCH(TEditTypes, type);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        Window win;
        QWidget *target = nullptr;
        // Hides the one difference between the controls that the check would meet: the combo box
        // gives its text by currentText(), the others by text().
        std::function<QString()> text;
        if (control == "edit") {
            auto *e = win.add(new TKQEdit);
            e->setEditType(type);
            target = e;
            text = [e] { return e->text(); };
        } else if (control == "combo") {
            auto *e = win.add(new TKQComboBox);
            e->setEditType(type);
            target = e;
            text = [e] { return e->currentText(); };
        } else if (control == "buttonedit") {
            auto *e = win.add(new TKQComboEdit);
            e->setEditType(type);
            target = e;
            text = [e] { return e->text(); };
        } else {
            auto *e = win.add(new TKQLComboEdit);
            e->setEditType(type);
            target = e;
            text = [e] { return e->text(); };
        }
        QVERIFY(win.show());
        // The control is still empty, so entry leaves no selection that would exempt the first key
        // from the filter.
        Window::focus(target);
        QTest::keyClicks(target, keys);
        QCOMPARE(text(), expected);
        // The refusal marker is itself a QChar, so make sure that it was not inserted in place of
        // the refused key.
        QVERIFY(!text().contains(kRefusedKey));
    }

    void minusSetsLengthLimit()
    {
        Window win;
        auto *e = win.add(new TKQEdit);
        e->setEditType(etInteger);
        QVERIFY(win.show());
        Window::focus(e);
        QCOMPARE(editMaxLength(e), 0);
        QTest::keyClicks(e, "12");
        QCOMPARE(editMaxLength(e), 0);
        // The minus has to go in front of the digits: typed at the end it would give "12-".
        e->setCursorPosition(0);
        QTest::keyClicks(e, "-");
        QCOMPARE(e->text(), QString("-12"));
        QCOMPARE(editMaxLength(e), 11);
        // Never set back, even with the minus gone.
        e->clear();
        Window::focus(win.other);
        Window::focus(e);
        QCOMPARE(editMaxLength(e), 11);
        // Of the 15 digits only the first 11 fit, which shows that the limit is really in force
        // and not just reported.
        QTest::keyClicks(e, "123456789012345");
        QCOMPARE(e->text(), QString("12345678901"));
    }

    // After entry by Tab the whole text is selected: the first key passes whatever it is.
    void leadingSelectionExemption()
    {
        Window win;
        auto *e = win.add(new TKQEdit);
        e->setEditType(etInteger);
        e->setText("123");
        QVERIFY(win.show());
        Window::focus(e, Qt::TabFocusReason);
        QCOMPARE(e->selectedText(), QString("123"));
        // x replaces the selected "123" and leaves no selection, so y is filtered and refused, and
        // 7 passes as a digit.
        QTest::keyClicks(e, "xy7");
        QCOMPARE(e->text(), QString("x7"));
    }

    // Entry forces a date edit to 10 whatever was set before (20 here), gives a float edit without
    // a limit 16, and leaves a float edit's own limit of 8 alone.
    void entryLengthLimits()
    {
        Window win;
        auto *date = win.add(new TKQEdit);
        date->setEditType(etDate);
        date->setMaxLength(20);
        auto *money = win.add(new TKQEdit);
        money->setEditType(etFloat);
        auto *limited = win.add(new TKQEdit);
        limited->setEditType(etFloat);
        limited->setMaxLength(8);
        QVERIFY(win.show());
        Window::focus(date);
        QCOMPARE(date->maxLength(), 10);
        Window::focus(money);
        QCOMPARE(money->maxLength(), 16);
        Window::focus(limited);
        QCOMPARE(limited->maxLength(), 8);
        // Every entry: a form that set another length loses it again.
        date->setMaxLength(30);
        // The focus is on another edit at this point, so this is a new entry. Setting the focus on
        // a widget that already has it would send no event.
        Window::focus(date);
        QCOMPARE(date->maxLength(), 10);
    }

    // Focus colour on entry, the previous colour back on exit, for every member.
    void focusColour_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("change");
        for (const char *c : {"edit", "combo", "list", "medit", "buttonedit", "captionedit"}) {
            QTest::newRow(c) << QString::fromLatin1(c) << true;
            QTest::newRow(qPrintable(QString::fromLatin1(c) + " off")) << QString::fromLatin1(c) << false;
        }
    }
    void focusColour()
    {
        QFETCH(QString, control);
        QFETCH(bool, change);
        Window win;
        QWidget *w = nullptr;
        if (control == "edit") w = new TKQEdit;
        else if (control == "combo") w = new TKQComboBox;
        else if (control == "list") w = new TKQListBox;
        else if (control == "medit") w = new TKQMEdit;
        else if (control == "buttonedit") w = new TKQComboEdit;
        else w = new TKQLComboEdit;
        win.add(w);
        // w is only known as a QWidget here, so the shared focus interface is reached by a cross
        // cast, which gives null for a control that lacks it.
        auto *c = dynamic_cast<KQFocusControl *>(w);
        QVERIFY(c);
        QCOMPARE(c->ColorOnFocus(), QColor(0, 255, 255)); // clAqua
        // A colour unlike the usual defaults, so that a control going back to a default instead of
        // its previous colour is noticed.
        const QColor resting(250, 240, 200);
        c->setColor(resting);
        c->setColorOnFocus(G().FocusColor);
        c->setFocusColorChange(change);
        QVERIFY(win.show());
        Window::focus(w);
        QVERIFY(w->hasFocus());
        // The masked edit's focus colour is always on.
        const bool colours = change || control == "medit";
        QCOMPARE(c->Color(), colours ? G().FocusColor : resting);
        // The window system may report the entry again without an exit (the window activated
        // again): the control must still return to its resting colour when left.
        QFocusEvent again(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        // Delivered at once and without any exit before it. A control that saved its colour on
        // each entry would now save the focus colour and keep it after the exit below.
        QCoreApplication::sendEvent(w, &again);
        QCOMPARE(c->Color(), colours ? G().FocusColor : resting);
        Window::focus(win.other);
        QCOMPARE(c->Color(), resting);
    }

    void inputMethodByType()
    {
        G().ImeName = QStringLiteral("中文 (简体) - 微软拼音");
        Window win;
        auto *text = win.add(new TKQEdit);
        auto *number = win.add(new TKQEdit);
        number->setEditType(etInteger);
        // Left over on purpose: entry into a number edit must clear the name, not merely leave it
        // unset.
        number->setImeName("stale");
        auto *date = win.add(new TKQComboBox);
        date->setEditType(etDate);
        auto *caption = win.add(new TKQLComboEdit);
        QVERIFY(text->ImeName().isEmpty()); // cleared by the constructor
        QVERIFY(win.show());

        Window::focus(text);
        QCOMPARE(text->ImeName(), G().ImeName);
        QVERIFY(text->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!(text->inputMethodHints() & Qt::ImhLatinOnly));

        Window::focus(number);
        QVERIFY(number->ImeName().isEmpty());
        QVERIFY(!number->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(number->inputMethodHints() & Qt::ImhFormattedNumbersOnly);

        Window::focus(date);
        QVERIFY(!date->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(date->inputMethodHints() & Qt::ImhDate);

        // The caption edits leave the input method alone.
        caption->setEditType(etInteger);
        Window::focus(caption);
        QVERIFY(caption->ImeName().isEmpty());
        QVERIFY(!(caption->inputMethodHints() & Qt::ImhFormattedNumbersOnly));

        // A text type going back to a text input method.
        number->setEditType(etString);
        // The focus was on the caption edit, so this is a real entry, now with the text type.
        // Everything that the number type switched off has to be undone.
        Window::focus(number);
        QVERIFY(number->testAttribute(Qt::WA_InputMethodEnabled));
        QVERIFY(!(number->inputMethodHints() & Qt::ImhFormattedNumbersOnly));
        QCOMPARE(number->ImeName(), G().ImeName);
    }

    void clickKey()
    {
        Window win;
        auto *e = win.add(new TKQComboEdit);
        // The count is never reset, so each check below is against the running total.
        QSignalSpy clicks(e, &TKQCustomComboEdit::OnButtonClick);
        QVERIFY(win.show());
        Window::focus(e);
        // Alt+Down is the click key as long as no other is set; Down alone is not enough.
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(clicks.count(), 1);
        QTest::keyClick(e, Qt::Key_Down);
        QCOMPARE(clicks.count(), 1);
        // The button itself.
        QTest::mouseClick(e->button(), Qt::LeftButton);
        QCOMPARE(clicks.count(), 2);
        // A width below 2 hides the button: the key does nothing.
        e->setButtonWidth(1);
        QVERIFY(e->holder()->isHidden());
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(clicks.count(), 2);
        // A disabled, visible-with-enabled button takes no width either.
        e->setButtonWidth(19);
        e->setButtonEnabled(false);
        QVERIFY(e->holder()->isHidden());
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(clicks.count(), 2);
        e->setButtonEnabled(true);
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        QCOMPARE(clicks.count(), 3);
        // Another click key.
        e->setClickKey(QKeySequence(Qt::Key_F2));
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        // The new key replaces the old one instead of joining it: of these two presses only F2
        // counts, taking the total from 3 to 4.
        QTest::keyClick(e, Qt::Key_F2);
        QCOMPARE(clicks.count(), 4);
        // The button goes with the edit.
        e->setEnabled(false);
        QVERIFY(!e->button()->isEnabled());
        e->setEnabled(true);
        QVERIFY(e->button()->isEnabled());
    }

    void readOnlyAndDirectInput_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("directInput");
        QTest::addColumn<bool>("typed");
        // Typing works in this row alone: it needs direct input and an edit that is not read-only.
        QTest::newRow("normal") << false << true << true;
        QTest::newRow("read-only") << true << true << false;
        QTest::newRow("no direct input") << false << false << false;
        QTest::newRow("both") << true << false << false;
    }
    void readOnlyAndDirectInput()
    {
        QFETCH(bool, readOnly);
        QFETCH(bool, directInput);
        QFETCH(bool, typed);
        Window win;
        auto *e = win.add(new TKQComboEdit);
        e->setText("ab");
        e->setReadOnly(readOnly);
        e->setDirectInput(directInput);
        QSignalSpy clicks(e, &TKQCustomComboEdit::OnButtonClick);
        QVERIFY(win.show());
        Window::focus(e, Qt::TabFocusReason);
        // Entry selects the whole text only with direct input.
        QCOMPARE(e->hasSelectedText(), directInput);
        // Drops the selection made on entry and moves to the end, so that "cd" is appended. With
        // the text still selected it would replace "ab".
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClicks(e, "cd");
        QCOMPARE(e->text(), QString(typed ? "abcd" : "ab"));
        QTest::mouseClick(e->button(), Qt::LeftButton);
        QTest::keyClick(e, Qt::Key_Down, Qt::AltModifier);
        // One click by mouse and one by key, in every row: neither read-only nor the lack of
        // direct input blocks the button.
        QCOMPARE(clicks.count(), 2);
    }

    // Enter is no line break: it reaches the form as a dialog key.
    void enterReachesForm()
    {
        QDialog dlg;
        auto *l = new QVBoxLayout(&dlg);
        auto *e = new TKQComboEdit;
        auto *cap = new TKQLComboEdit;
        auto *ok = new QPushButton("OK");
        l->addWidget(e);
        l->addWidget(cap);
        l->addWidget(ok);
        // QDialog clicks its default button for an Enter key that the focused child has not
        // accepted, so the click count shows whether the edit let the key through.
        ok->setDefault(true);
        QSignalSpy pressed(ok, &QPushButton::clicked);
        e->setText("12");
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        Window::focus(e);
        QTest::keyClick(e, Qt::Key_Return);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(e->text(), QString("12"));
        Window::focus(cap);
        // The keypad Enter is a key code of its own, different from Key_Return, and must get
        // through as well.
        QTest::keyClick(cap, Qt::Key_Enter);
        QCOMPARE(pressed.count(), 2);
    }

    // The text never runs under the button or the caption.
    void edgeLayout()
    {
        Window win;
        auto *e = win.add(new TKQComboEdit);
        e->setButtonWidth(19);
        auto *cap = win.add(new TKQLComboEdit);
        cap->setButtonCaption(QStringLiteral("平米"));
        cap->setButtonWidth(26);
        QVERIFY(win.show());
        for (KQEdgeEdit *x : {static_cast<KQEdgeEdit *>(e), static_cast<KQEdgeEdit *>(cap)}) {
            const QRect h = x->holder()->geometry();
            QVERIFY(x->rect().contains(h));
            QCOMPARE(h.width(), x->ButtonWidth());
            // QRect::right() is the last pixel inside, so two pixels stay free at the edge. In an
            // edit 100 wide, a button of 19 covers pixels 79 to 97.
            QCOMPARE(h.right(), x->width() - 3);
            // The text margin takes in the button and those two pixels: 19 + 2 = 21, so the text
            // ends where the button begins.
            QCOMPARE(x->textMargins().right(), x->ButtonWidth() + 2);
            QVERIFY(x->height() >= x->fontMetrics().height() + 5);
        }
        QCOMPARE(cap->captionLabel()->text(), QStringLiteral("平米"));
        e->setGlyphKind(gkEllipsis);
        QVERIFY(!e->button()->icon().isNull());
        e->setGlyphKind(gkDropDown);
        // The drop-down kind brings its own width from the style and replaces the 19 set above.
        QCOMPARE(e->ButtonWidth(), e->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        QPixmap two(38, 16);
        two.fill(Qt::red);
        e->setGlyph(two);
        // The picture holds two glyphs side by side, so each is 38 / 2 = 19 wide and the icon is
        // 19 by 16. Setting a picture also turned the kind to gkCustom.
        e->setNumGlyphs(2);
        QCOMPARE(e->GlyphKind(), gkCustom);
        QCOMPARE(e->button()->iconSize(), QSize(19, 16));
    }

    void charCase()
    {
        Window win;
        auto *e = win.add(new TKQComboEdit);
        e->setCharCase(ecUpperCase);
        QVERIFY(win.show());
        Window::focus(e);
        // Goes through typed keys rather than setText(), since the case has to change while the
        // user types; the digit stays as it is.
        QTest::keyClicks(e, "ab1");
        QCOMPARE(e->text(), QString("AB1"));
    }
};

VELMORA_TEST_MAIN(TestControls)
#include "tst_controls.moc"
