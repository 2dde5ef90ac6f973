/*
 * Checks the base work window and its child-window helper with live Qt events: closing during an
 * edit, Esc, function keys, Enter and arrow navigation, placement over the main window, menu locks
 * and errors thrown by button handlers. A test typically builds a TProbeForm, shows it, changes
 * its data set or sends keys, then reads back focus, visibility, signals and the recorded prompts.
 * The prompt record is shared between tests, so init empties it before each one. A form that
 * passes its close frees itself, which is why closing tests hold it in a QPointer and the others
 * delete it by hand.
 */
#include "TestSupport.h"
#include "DBControls.h"
#include "DataSource.h"
#include "Dataset.h"
#include "DbError.h"
#include "KQAppUnit.h"
#include "KQChildUnit.h"
#include "KQEditUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTreeWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

// A work window with one in-memory data set, its data source and a few controls.
class TProbeForm : public TKQAppForm {
public:
    // The form starts with one posted row, NAME = "A", and no edit under way. A test that needs
    // unsaved data has to call append() or edit() itself.
    explicit TProbeForm(QWidget *owner = nullptr) : TKQAppForm(owner)
    {
        Data = new Dataset(this);
        Data->setObjectName("Query");
        Data->defineField("NAME", FieldType::String, 20);
        Data->open();
        Data->append();
        Data->fieldByName("NAME")->setValue("A");
        Data->post();
        Source = new DataSource(this);
        Source->setDataset(Data);
        auto *panel = new QWidget(this);
        auto *lay = new QVBoxLayout(panel);
        // Qt's default tab order follows the order of creation, here Edit1, Edit2, Memo, DataMemo,
        // Rich, Edit3. The navigation tests count on these neighbours, so a control created in
        // between changes what they expect.
        Edit1 = new TKQEdit(panel);
        Edit1->setObjectName("Edit1");
        Edit2 = new TKQEdit(panel);
        Edit2->setObjectName("Edit2");
        Memo = new QPlainTextEdit(panel);
        Memo->setObjectName("Memo");
        DataMemo = new DBMemo(panel);
        DataMemo->setObjectName("DataMemo");
        Rich = new QTextEdit(panel);
        Rich->setObjectName("Rich");
        Edit3 = new TKQEdit(panel);
        Edit3->setObjectName("Edit3");
        for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2),
                           static_cast<QWidget *>(Memo), static_cast<QWidget *>(DataMemo),
                           static_cast<QWidget *>(Rich), static_cast<QWidget *>(Edit3)})
            lay->addWidget(w);
        MainLayout->addWidget(panel);
    }
    void FormShow() override
    {
        // The base class version runs first, so the count goes up only after the inherited
        // first-show work has finished without throwing.
        TKQAppForm::FormShow();
        ++ShowRuns;
    }

    Dataset *Data;
    DataSource *Source;
    TKQEdit *Edit1, *Edit2, *Edit3;
    QPlainTextEdit *Memo;
    DBMemo *DataMemo;
    QTextEdit *Rich;
    int ShowRuns = 0;
};

// A failed QVERIFY returns from this helper only. The calling test is marked as failed but still
// runs on with a window that may not be exposed.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

// The full text of the refusal prompt. Tests compare the whole list of prompts with it, so a
// second prompt fails them just as a changed wording does.
const QString kCloseGuard = QStringLiteral("必须先保存或取消新增的数据或修改后的数据");

} // namespace

// QtTest runs the private slots as test functions. A slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once for each row, with init before each run.
class TestBaseForms : public QObject {
    Q_OBJECT
private slots:
    void init() { prompts().clear(); }

    void closeGuardRefusesWhileEditing();
    void closeGuardIgnoresTaggedDataset();
    void escapeGoesThroughTheGuard();
    void firstShowOnly();
    void secondHelperRefused();
    void functionKeys_data();
    void functionKeys();
    void enterAndArrows();
    void enterWithSelectHandler();
    void arrowsStayInControlsThatUseThem();
    void childPosition_data();
    void childPosition();
    void menuLocksNest();
    void pendingTextSurvivesOtherFieldWrites();
    void showChildFormOverMainWindow();
    void handlerErrorsStayInTheForm();
};

// The same form is closed twice: once with an unposted row, which must be refused without a closed
// signal, and once after the row is cancelled, which must succeed.
void TestBaseForms::closeGuardRefusesWhileEditing()
{
    // The form is deleted behind the test's back once it closes. QPointer turns null at that
    // moment, where a raw pointer would dangle.
    QPointer<TProbeForm> f = new TProbeForm;
    // The notifier is one shared instance, so the spy is attached before the form is shown and
    // counts from zero for this test.
    QSignalSpy closed(&TKQChildNotifier::instance(), &TKQChildNotifier::childClosed);
    showActive(f);
    // The new row is not posted, and that open edit is what makes the following close fail.
    f->Data->append();
    QVERIFY(!f->close());
    QVERIFY(f->isVisible());
    QCOMPARE(prompts().texts(), QStringList{kCloseGuard});
    QCOMPARE(closed.count(), 0);

    // Cancelling drops the unposted row, so nothing is left to save and the same close() call now
    // goes through.
    f->Data->cancel();
    QVERIFY(f->close());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.at(0).at(0).value<QWidget *>(), static_cast<QWidget *>(f.data()));
    // A work window frees itself on close.
    QTRY_VERIFY(f.isNull());
    // Still the one prompt from the refused attempt: the accepted close must not ask anything.
    QCOMPARE(prompts().texts(), QStringList{kCloseGuard});
}

void TestBaseForms::closeGuardIgnoresTaggedDataset()
{
    QPointer<TProbeForm> f = new TProbeForm;
    // A non-zero Tag on the data set takes it out of the close check. The edit() below would
    // otherwise block the close, as the append does in closeGuardRefusesWhileEditing.
    f->Data->setProperty("Tag", 1);
    showActive(f);
    f->Data->edit();
    QVERIFY(f->close());
    QVERIFY(prompts().texts().isEmpty());
    QTRY_VERIFY(f.isNull());
}

void TestBaseForms::escapeGoesThroughTheGuard()
{
    // A dialog: Esc is its cancel, the close button through the close guard; typed text stays.
    QPointer<TProbeForm> f = new TProbeForm;
    showActive(f);
    // Puts the existing row into edit state, so Esc meets the guard instead of closing the window.
    f->Data->edit();
    f->Edit1->setFocus();
    QTest::keyClicks(f->Edit1, "ab");
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    QVERIFY(f->isVisible());
    QCOMPARE(f->Edit1->text(), QString("ab"));
    QCOMPARE(prompts().texts(), QStringList{kCloseGuard});
    // The refusal box hands the focus back to the edit, which goes on with the typed text.
    QCOMPARE(QApplication::focusWidget(), f->Edit1);
    // The keys go to whatever widget has the focus, not to Edit1 by name. The text becomes "abc"
    // only if the focus really returned with the cursor behind "ab"; a selected text would have
    // been replaced by "c".
    QTest::keyClicks(QApplication::focusWidget(), "c");
    QCOMPARE(f->Edit1->text(), QString("abc"));
    // With the edit cancelled the guard has no objection, and the same key now closes the form.
    f->Data->cancel();
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    QTRY_VERIFY(f.isNull());

    // A work window shown by the child-window helper stays open, unless Esc closes it.
    prompts().clear();
    f = new TProbeForm;
    // The data set of this new form is not being edited, so the guard cannot be what keeps the
    // window open on the first Esc. The difference comes from showing it through the helper
    // instead of with show().
    f->KQChild->ShowChildForm(1);
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    QVERIFY(f->isVisible());
    // The flag is read at the time of the key press, so setting it on a window already shown is
    // enough.
    f->EscCloses = true;
    QTest::keyClick(f->Edit1, Qt::Key_Escape);
    QTRY_VERIFY(f.isNull());
}

// Three showings, one FormShow: the hook belongs to the first showing, and hiding does not arm it
// again.
void TestBaseForms::firstShowOnly()
{
    auto *f = new TProbeForm;
    showActive(f);
    f->hide();
    showActive(f);
    f->hide();
    f->show();
    QCOMPARE(f->ShowRuns, 1);
    // Hiding is not closing, so the form has not freed itself and must be deleted here.
    delete f;
}

// One widget may carry only one TKQChild. The first is accepted, and the constructor of the second
// must throw std::logic_error with this exact message; an exception of another type would not be
// caught here and would fail the test.
void TestBaseForms::secondHelperRefused()
{
    QWidget w;
    new TKQChild(&w);
    try {
        new TKQChild(&w);
        QFAIL("a second helper was accepted");
    } catch (const std::logic_error &e) {
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("TKQChild控件只能有一个"));
    }
}

// The handler runs only when the button is enabled, visible and has a handler. Each negative row
// breaks exactly one of these conditions, so a failing row names the check that went missing.
void TestBaseForms::functionKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("handler");
    QTest::addColumn<bool>("runs");
    QTest::newRow("F8 on enabled save") << int(Qt::Key_F8) << "button_save" << true << true << true << true;
    QTest::newRow("F8 on disabled save") << int(Qt::Key_F8) << "button_save" << false << true << true << false;
    QTest::newRow("F5 on hidden add") << int(Qt::Key_F5) << "button_add" << true << false << true << false;
    QTest::newRow("F5 without handler") << int(Qt::Key_F5) << "button_add" << true << true << false << false;
    QTest::newRow("F10 find") << int(Qt::Key_F10) << "button_find" << true << true << true << true;
    QTest::newRow("F11 print") << int(Qt::Key_F11) << "button_print" << true << true << true << true;
    QTest::newRow("F9 disabled cancel") << int(Qt::Key_F9) << "button_cancel" << false << true << true << false;
}

void TestBaseForms::functionKeys()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    QFETCH(bool, handler);
    QFETCH(bool, runs);
    auto *f = new TProbeForm;
    // Buttons are looked up by object name, so the strings in the table must match the names the
    // base form gives its buttons.
    auto *b = f->findChild<QToolButton *>(button);
    QVERIFY(b);
    QObject *sender = nullptr;
    int calls = 0;
    if (handler)
        f->setClickHandler(b, [&](QObject *s) { sender = s; ++calls; });
    b->setEnabled(enabled);
    // Visibility is set through the form rather than on the button itself, and before the form is
    // shown.
    f->setButtonVisible(b, visible);
    showActive(f);
    f->Edit1->setFocus();
    // The key is sent to an edit, not to the button, to show that function keys work from anywhere
    // the focus may be in the form.
    QTest::keyClick(f->Edit1, Qt::Key(key));
    QCOMPARE(calls, runs ? 1 : 0);
    if (runs) {
        QCOMPARE(sender, static_cast<QObject *>(f)); // the form, not the button
        // A real click passes the button as sender. Handlers that look at the sender can therefore
        // tell a click from a function key.
        b->click();
        QCOMPARE(sender, static_cast<QObject *>(b));
    }
    delete f;
}

// Walks the focus through the controls in tab order and checks which keys move it.
// QWidget::focusWidget() on the form gives the form's own focus child, so the checks compare
// positions inside this window.
void TestBaseForms::enterAndArrows()
{
    auto *f = new TProbeForm;
    showActive(f);
    f->Edit1->setFocus();
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Edit2));
    QTest::keyClick(f->Edit2, Qt::Key_Up);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Edit1));
    QTest::keyClick(f->Edit1, Qt::Key_Down);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Edit2));
    // Enter in a plain memo moves on; Down in it stays; Up in it stays.
    f->Memo->setFocus();
    QTest::keyClick(f->Memo, Qt::Key_Down);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Memo));
    QTest::keyClick(f->Memo, Qt::Key_Up);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Memo));
    QTest::keyClick(f->Memo, Qt::Key_Return);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->DataMemo));
    // The Enter that moved on must not also leave a line break behind in the memo.
    QVERIFY(f->Memo->toPlainText().isEmpty());
    // Enter in a data-aware memo stays there; Down in a rich-text edit stays there.
    QTest::keyClick(f->DataMemo, Qt::Key_Return);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->DataMemo));
    f->Rich->setFocus();
    QTest::keyClick(f->Rich, Qt::Key_Down);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Rich));
    // Navigation off: Enter stays.
    f->KQChild->EnterMove = false;
    f->Edit1->setFocus();
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Edit1));
    // Navigation is switched back on before Options is narrowed, so that Down staying in Edit1 can
    // only be due to Options. With moEnter alone the arrows no longer move the focus.
    f->KQChild->EnterMove = true;
    f->KQChild->Options = moEnter;
    QTest::keyClick(f->Edit1, Qt::Key_Down);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Edit1));
    delete f;
}

// Trees, lists, drop-down lists and radio buttons move their own choice with the
// arrows; Enter on a tree's row goes to the tree (it opens the row).
void TestBaseForms::arrowsStayInControlsThatUseThem()
{
    auto *f = new TProbeForm;
    auto *tree = new QTreeWidget(f);
    tree->setObjectName("Tree");
    for (const char *t : {"项目", "楼栋", "单元"})
        new QTreeWidgetItem(tree, QStringList{QString::fromUtf8(t)});
    auto *combo = new QComboBox(f);
    for (const char *t : {"50", "80", "120"})
        combo->addItem(QString::fromUtf8(t));
    auto *first = new QRadioButton(QStringLiteral("浏览编辑房屋图片"), f);
    auto *second = new QRadioButton(QStringLiteral("浏览编辑户型图片"), f);
    // An arrow key moves an existing choice, so one button of the pair has to be checked before
    // Down is sent.
    first->setChecked(true);
    for (QWidget *w : {static_cast<QWidget *>(tree), static_cast<QWidget *>(combo), static_cast<QWidget *>(first),
                       static_cast<QWidget *>(second)})
        f->MainLayout->addWidget(w);
    showActive(f);

    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(tree));
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    QTest::keyClick(tree, Qt::Key_Up);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    // The focus staying on the tree does not prove that Enter arrived there. The activated signal
    // does, and it must come exactly once.
    QSignalSpy activated(tree, &QAbstractItemView::activated);
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(tree));
    QCOMPARE(activated.count(), 1);

    combo->setFocus();
    // The first item added to an empty combo box becomes current, so the index starts at 0 and one
    // Down leads to 1.
    QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(combo));
    QCOMPARE(combo->currentIndex(), 1);

    first->setFocus();
    // Radio buttons with the same parent are exclusive by default, and Qt moves both check and
    // focus with the arrows. The form's navigation would have moved the focus without checking the
    // second button.
    QTest::keyClick(first, Qt::Key_Down);
    QVERIFY(second->isChecked());
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(second));
    delete f;
}

// OnSelect gets its flag by reference with false already in it. Leaving it false lets Enter move
// on; setting it to true keeps the focus in the edit. The handler runs on each Enter, whichever
// way it decides.
void TestBaseForms::enterWithSelectHandler()
{
    auto *f = new TProbeForm;
    int calls = 0;
    bool keep = true;
    f->Edit1->OnSelect = [&](bool &value) {
        QCOMPARE(value, false);
        ++calls;
        value = keep;
    };
    showActive(f);
    f->Edit1->setFocus();
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    QCOMPARE(calls, 1);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Edit1));
    // The handler holds keep by reference, so the changed value counts from the next key press
    // without setting the handler again.
    keep = false;
    QTest::keyClick(f->Edit1, Qt::Key_Return);
    QCOMPARE(calls, 2);
    QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->Edit2));
    delete f;
}

// Left is (client width - form width) / 2 - 1 and top is (main height - form height) / 2 + 5. The
// first row gives (1016-600)/2-1 = 207, where the full width of 1024 would give 211, and
// (768-400)/2+5 = 189, cut to 90. A top above the main window is kept, as in (300-500)/2+5 = -95,
// but a negative left, (800-900)/2-1 = -51, becomes 2.
void TestBaseForms::childPosition_data()
{
    QTest::addColumn<QSize>("mainSize");
    QTest::addColumn<int>("clientWidth");
    QTest::addColumn<QSize>("formSize");
    QTest::addColumn<QPoint>("pos");
    QTest::newRow("centred, top capped at 90") << QSize(1024, 768) << 1016 << QSize(600, 400) << QPoint(207, 90);
    QTest::newRow("small main window") << QSize(800, 300) << 800 << QSize(600, 200) << QPoint(99, 55);
    QTest::newRow("taller than the main window") << QSize(800, 300) << 800 << QSize(600, 500) << QPoint(99, -95);
    QTest::newRow("wider than the main window") << QSize(800, 600) << 800 << QSize(900, 500) << QPoint(2, 55);
    // (800-597)/2-1 = 100.5 and (300-211)/2+5 = 49.5: halves go to the even integer.
    QTest::newRow("halves to even") << QSize(800, 300) << 800 << QSize(597, 211) << QPoint(100, 50);
}

void TestBaseForms::childPosition()
{
    QFETCH(QSize, mainSize);
    QFETCH(int, clientWidth);
    QFETCH(QSize, formSize);
    QFETCH(QPoint, pos);
    // The calculation is static and takes plain sizes, so it is tested without a window or a
    // screen.
    QCOMPARE(TKQChild::ChildFormPosition(mainSize, clientWidth, formSize), pos);
}

// Two open forms hold the same tagged entries disabled, and the entries come back only when both
// are closed. Closing just the first must not free them while the second is still open.
void TestBaseForms::menuLocksNest()
{
    QWidget main;
    auto *bar = new QToolBar(&main);
    QAction *tool = bar->addAction("房产");
    // Entries with this Tag are the ones locked. The action named free carries none and has to
    // stay enabled throughout.
    tool->setProperty("Tag", 100);
    auto *menuBar = new QMenuBar(&main);
    QMenu *menu = menuBar->addMenu("系统");
    QAction *item = menu->addAction("房产资料");
    item->setProperty("Tag", 100);
    QAction *free = menu->addAction("其他");

    auto open = [&] {
        auto *f = new TProbeForm(&main);
        // As the main window hands them over: by property name.
        f->setProperty("MainToolBar", QVariant::fromValue<QObject *>(bar));
        f->setProperty("MainMenu", QVariant::fromValue<QObject *>(menuBar));
        f->setProperty("NotTopShow", true);
        // Checks that the dynamic property names really reach the members. If one does not, an
        // empty pointer is returned and the QVERIFY on the first form reports it.
        if (f->MainToolBar != bar || f->MainMenu != menuBar || !f->KQChild->NotTopShow)
            return QPointer<TProbeForm>();
        showActive(f);
        return QPointer<TProbeForm>(f);
    };
    auto first = open();
    QVERIFY(first);
    QVERIFY(!item->isEnabled());
    QVERIFY(!tool->isEnabled());
    auto second = open();
    // Had this second showing taken another lock, closing both forms would leave one behind, and
    // the last two checks would find the entries still disabled.
    first->hide();
    first->show(); // a later showing takes no second lock
    QVERIFY(first->close());
    QTRY_VERIFY(first.isNull());
    QVERIFY(!item->isEnabled());
    QVERIFY(free->isEnabled());
    QVERIFY(second->close());
    QTRY_VERIFY(second.isNull());
    QVERIFY(item->isEnabled());
    QVERIFY(tool->isEnabled());
}

// Text typed into one bound edit must survive a change of another field in the same row, although
// both edits listen to the same source.
void TestBaseForms::pendingTextSurvivesOtherFieldWrites()
{
    // Locals are destroyed in reverse order: the window with its edits goes first, then the
    // source, then the data set they read from.
    Dataset ds;
    ds.defineField("A", FieldType::String, 10);
    ds.defineField("B", FieldType::String, 10);
    ds.open();
    DataSource src;
    src.setDataset(&ds);
    QWidget w;
    auto *a = new DBEdit(&w);
    a->setDataSource(&src);
    a->setDataField("A");
    auto *b = new DBEdit(&w);
    b->setDataSource(&src);
    b->setDataField("B");
    ds.append();
    QTest::keyClicks(a, "typed"); // typed, not yet written to its field
    ds.fieldByName("B")->setValue("other");
    QCOMPARE(a->text(), QString("typed"));
    QCOMPARE(b->text(), QString("other"));
    // The focus has not left the edit, so it is the post itself that has to fetch the typed text
    // into field A.
    ds.post();
    QCOMPARE(ds.fieldByName("A")->asString(), QString("typed"));
    // After the post a whole-record change reloads every control again.
    ds.edit();
    ds.cancel();
    QCOMPARE(a->text(), QString("typed"));
}

// Shows a form through the helper over a registered main window and checks its place, its flags
// and the signals for minimising and restoring.
void TestBaseForms::showChildFormOverMainWindow()
{
    QWidget main;
    main.setGeometry(100, 50, 1000, 700);
    showActive(&main);
    SetMainWindow(&main);
    QSignalSpy shown(&TKQChildNotifier::instance(), &TKQChildNotifier::childShown);
    QSignalSpy hidden(&TKQChildNotifier::instance(), &TKQChildNotifier::childHidden);
    auto *f = new TProbeForm(&main);
    f->resize(500, 300);
    f->KQChild->NotTopShow = true;
    QCOMPARE(f->KQChild->ShowChildForm(0), static_cast<QWidget *>(f));
    QVERIFY(f->isVisible());
    QCOMPARE(shown.count(), 1);
    QVERIFY(!(f->windowFlags() & Qt::WindowStaysOnTopHint));
    // For a 500 by 300 form, left is (1000-500)/2-1 = 249 and top is capped at 90. Added to the
    // main window's corner at (100, 50), that gives (349, 140).
    const QPoint expected = main.geometry().topLeft() +
                            TKQChild::ChildFormPosition(main.frameGeometry().size(), main.width(), f->size());
    QCOMPARE(f->pos(), expected);
    // Minimised and restored: reported hidden, then shown.
    f->setWindowState(Qt::WindowMinimized);
    // Window state changes may arrive through the event loop, so the signal counts are waited for
    // rather than read at once.
    QTRY_COMPARE(hidden.count(), 1);
    QVERIFY(f->KQChild->minimized());
    f->setWindowState(Qt::WindowNoState);
    QTRY_COMPARE(shown.count(), 2);
    QVERIFY(!f->KQChild->minimized());
    // The registered main window is a local of this test, so it is unregistered before it goes out
    // of scope.
    SetMainWindow(nullptr);
    delete f;
}

// Two kinds of exception leave a click handler: AbortError ends the action without a message,
// while DbError has its text shown. The form stays open after both.
void TestBaseForms::handlerErrorsStayInTheForm()
{
    auto *f = new TProbeForm;
    f->setClickHandler(f->button_save, [](QObject *) { throw AbortError(); });
    f->setClickHandler(f->button_find, [](QObject *) { throw DbError("数据库操作错误"); });
    showActive(f);
    QTest::keyClick(f->Edit1, Qt::Key_F8); // a silent stop shows nothing
    QVERIFY(prompts().texts().isEmpty());
    f->button_find->click(); // an error reaches the program's handler, not the event loop
    // The list was empty after the AbortError, so this single entry belongs to the find button.
    QCOMPARE(prompts().texts(), QStringList{"数据库操作错误"});
    QVERIFY(f->isVisible());
    delete f;
}

// The test class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included
// after it.
VELMORA_TEST_MAIN(TestBaseForms)
#include "tst_baseforms.moc"
