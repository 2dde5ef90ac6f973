// Enter presses the focused button in every window of the program (through the
// program's application object), ahead of a form's own Enter handling, and a
// focused button is visibly marked.
#include "ErrorMapUnit.h"
#include "KQChildUnit.h"
#include "KQGlobalUnit.h"
#include "SetPrintFormUnit.h"
#include "DataWindowFixture.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

// A window of an edit, two push buttons (as the program's dialogs make them: not
// auto-default), a tool button and a check box, optionally with a TKQChild.
struct Window {
    // Must stay the first member: the initialisers below pass its address as parent, and members
    // are initialised in order of declaration. The dialog owns the controls and deletes them.
    QDialog dialog;
    QLineEdit *edit = new QLineEdit(&dialog);
    QPushButton *ok = new QPushButton("确定[F3]", &dialog);
    QPushButton *cancel = new QPushButton("取消[F12]", &dialog);
    QToolButton *tool = new QToolButton(&dialog);
    QCheckBox *check = new QCheckBox("打印序号", &dialog);
    QStringList clicked;

    // The flag decides whether a TKQChild is attached, so the same controls can be tested with and
    // without its Enter navigation.
    explicit Window(bool child)
    {
        auto *layout = new QVBoxLayout(&dialog);
        for (QWidget *w : std::initializer_list<QWidget *>{edit, ok, cancel, tool, check})
            layout->addWidget(w);
        // With auto-default on, QDialog and QPushButton would handle Enter themselves. Switched
        // off, a recorded click cannot come from that built-in behaviour.
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
        tool->setFocusPolicy(Qt::StrongFocus);
        // The button's text is read when the click happens, not when the connection is made, so
        // the tool button can be given its text afterwards.
        for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{ok, cancel, tool, check})
            QObject::connect(b, &QAbstractButton::clicked, &dialog, [this, b] { clicked << b->text(); });
        tool->setText("查找");
        if (child)
            (new TKQChild(&dialog))->Init();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
};

bool shown(Window &w) { return QTest::qWaitForWindowExposed(&w.dialog); }

} // namespace

class TestButtonKeys : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }

    // Enter clicks the focused button, with or without the form's Enter navigation;
    // modified Enter, an edit and a check box keep their own meaning.
    void enterOnFocused_data()
    {
        QTest::addColumn<bool>("child");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QStringList>("clicked");
        QTest::addColumn<QString>("focusAfter");
        // Six rows run for each kind of window, and one more after the loop for the navigating
        // form only. The check box row is where the two differ: without the helper the focus
        // stays, with it Enter moves on from the last control and wraps round to the edit.
        for (bool child : {false, true}) {
            const QString form = child ? "navigating form: " : "dialog: ";
            QTest::newRow(qPrintable(form + "first button")) << child << "ok" << int(Qt::Key_Return) << 0
                                                             << QStringList{"确定[F3]"} << "ok";
            QTest::newRow(qPrintable(form + "second button")) << child << "cancel" << int(Qt::Key_Return) << 0
                                                              << QStringList{"取消[F12]"} << "cancel";
            // The keypad key carries a modifier of its own, which must not count as a modified
            // Enter the way Ctrl does.
            QTest::newRow(qPrintable(form + "keypad Enter")) << child << "cancel" << int(Qt::Key_Enter)
                                                             << int(Qt::KeypadModifier) << QStringList{"取消[F12]"}
                                                             << "cancel";
            QTest::newRow(qPrintable(form + "tool button")) << child << "tool" << int(Qt::Key_Return) << 0
                                                            << QStringList{"查找"} << "tool";
            QTest::newRow(qPrintable(form + "Ctrl+Enter")) << child << "ok" << int(Qt::Key_Return)
                                                           << int(Qt::ControlModifier) << QStringList{}
                                                           << "ok";
            QTest::newRow(qPrintable(form + "check box")) << child << "check" << int(Qt::Key_Return) << 0
                                                          << QStringList{} << (child ? "edit" : "check");
        }
        // The focus arrives on the first button, but the list of clicks stays empty: the Enter
        // that moves there must not also press it.
        QTest::newRow("navigating form: edit moves on") << true << "edit" << int(Qt::Key_Return) << 0 << QStringList{}
                                                        << "ok";
    }
    void enterOnFocused()
    {
        QFETCH(bool, child);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QStringList, clicked);
        QFETCH(QString, focusAfter);
        Window w(child);
        QVERIFY(shown(w));
        // The names used in the table's focus columns must be keys here, since a lookup of an
        // unknown name gives a null pointer.
        const QHash<QString, QWidget *> byName{
            {"edit", w.edit}, {"ok", w.ok}, {"cancel", w.cancel}, {"tool", w.tool}, {"check", w.check}};
        byName[focus]->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(byName[focus]->hasFocus());
        QTest::keyClick(byName[focus], Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Comparing the whole list also catches a button pressed twice by one key, which could
        // happen if both the application and the form acted on it.
        QCOMPARE(w.clicked, clicked);
        // On failure the message gives the class of the widget that has the focus instead.
        QVERIFY2(byName[focusAfter]->hasFocus(), qPrintable(QApplication::focusWidget()->metaObject()->className()));
    }

    // However it got the focus, a focused button looks different from an unfocused one.
    void focusedButtonIsMarked()
    {
        Window w(false);
        QVERIFY(shown(w));
        w.edit->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w.edit->hasFocus());
        // Both reference pictures are taken while the edit has the focus, so they show the buttons
        // unmarked.
        const QImage plain = w.ok->grab().toImage();
        const QImage other = w.cancel->grab().toImage();
        w.ok->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w.ok->hasFocus());
        QVERIFY(w.ok->grab().toImage() != plain);
        QCOMPARE(w.cancel->grab().toImage(), other); // the other button stays unmarked
        // Leaves by a different focus reason than the one used to enter. The button must return to
        // exactly its earlier picture.
        w.edit->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w.edit->hasFocus());
        QCOMPARE(w.ok->grab().toImage(), plain);
    }

    // The margin dialog: Enter on its close button closes it, on its OK button saves;
    // in the edits Enter still moves on.
    void marginDialog()
    {
        TSetPrintForm dlg;
        // The totals and margins are set before loadMargins(), which carries them into the edits.
        // Each total of 20 is split into two margins of 10.
        dlg.VerticalTotal = dlg.HorizontalTotal = 20;
        dlg.TopMargin = dlg.BottomMargin = dlg.LeftMargin = dlg.RightMargin = 10;
        dlg.loadMargins();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QApplication::setActiveWindow(&dlg);
        QTRY_VERIFY(dlg.TopEdit->hasFocus());
        QTest::keyClick(dlg.TopEdit, Qt::Key_Return);
        QVERIFY(!dlg.TopEdit->hasFocus());
        QVERIFY(dlg.isVisible());

        dlg.CloseButton->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dlg.CloseButton, Qt::Key_Return);
        QVERIFY(!dlg.isVisible());
        // Closing by Enter on the close button counts as a rejection, the opposite of the result
        // checked for the OK button below.
        QCOMPARE(dlg.result(), int(QDialog::Rejected));

        // The same dialog object is shown again, so the second half also checks that it can be
        // used after a rejected close.
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        dlg.TopEdit->setText("6");
        dlg.OKButton->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(dlg.OKButton->hasFocus());
        QTest::keyClick(dlg.OKButton, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The two vertical margins share the total of 20: with 6 entered at the top, 20 - 6 = 14
        // is left for the bottom.
        QCOMPARE(dlg.BottomMargin, 14.0);
        QVERIFY(prompts().texts().isEmpty());
    }
};

// Names the application class explicitly, because the Enter handling under test belongs to the
// program's application object and not to the windows built here.
VELMORA_TEST_MAIN_WITH(TestButtonKeys, VelmoraApplication)

#include "tst_buttonkeys.moc"
