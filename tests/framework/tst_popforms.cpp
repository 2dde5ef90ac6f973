/*
 * Plays the user against pick, editor and record-view forms, a guarded page control and a list
 * window, and checks what they allow, refuse or save. For a modal form the test pushes a handler
 * to DialogRunner and then calls exec; the handler presses the keys and stores its findings in
 * locals, which are checked after exec is back. Messages are compared through prompts(). Tests
 * that need rows call makeList before openList, and an editor then works on that same query
 * through EditQuery.
 */
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "DBControls.h"
#include "Dataset.h"
#include "KQAppPopFormUnit.h"
#include "KQBasePopFormUnit.h"
#include "KQDFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQFun.h"
#include "KQNDBGridUnit.h"
#include "KQPageControlUnit.h"
#include "KQQueryUnit.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

using namespace velmora;
using namespace velmora::test;

namespace {

class TProbePopForm : public TKQBasePopForm {
public:
    using TKQBasePopForm::TKQBasePopForm;
};

class TProbePickForm : public TKQAppPopForm {
public:
    using TKQAppPopForm::TKQAppPopForm;
};

// A record editor of the list that opens it, with an edit bound to its data source.
class TProbeEditor : public TKQBasePopEditShowForm {
public:
    // The edit is tied to the form's own data source, so it has nothing to show until EditQuery is
    // set to a query that has a NAME field.
    explicit TProbeEditor(QWidget *owner = nullptr) : TKQBasePopEditShowForm(owner)
    {
        Name = new DBEdit(Panel1);
        Name->setObjectName("DBEdit1");
        Name->setDataSource(DS);
        Name->setDataField("NAME");
        new QVBoxLayout(Panel1);
        Panel1->layout()->addWidget(Name);
    }
    DBEdit *Name;
};

class TProbeView : public TKQAppPopShowForm {
public:
    using TKQAppPopShowForm::TKQAppPopShowForm;
};

// Key presses and focus checks need a window that is on screen, so this waits for the exposure.
// QVERIFY returns from this helper, not from the test that called it.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

// The tests count on exactly these two rows: 甲 comes first by ID, and a second step forward from
// it already meets the end.
void makeList(const QString &db)
{
    QVERIFY(ExecSQL(db, "CREATE TABLE T_LIST (ID VARCHAR(6) NOT NULL, NAME VARCHAR(20), CONSTRAINT PK_T_LIST PRIMARY KEY (ID))"));
    QVERIFY(ExecSQL(db, "INSERT INTO T_LIST (ID, NAME) VALUES ('1', '甲'), ('2', '乙')"));
}

void openList(TKQQuery &q, const QString &db)
{
    q.setDatabaseName(db);
    auto *u = new UpdateSql(&q);
    // The row is found by :OLD_ID, the key as it was before the edit. No insert or delete
    // statement is set, as the tests here do no more than edit.
    u->setModifySql({"UPDATE T_LIST SET NAME = :NAME WHERE ID = :OLD_ID"});
    q.setCachedUpdates(true);
    q.setUpdateObject(u);
    q.setSqlText("SELECT ID, NAME FROM T_LIST ORDER BY ID");
    q.OpenQuery();
}

} // namespace

class TestPopForms : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    // Handlers still waiting when a test ends are dropped, or the next test's first dialog would
    // be given to them.
    void cleanup() { DialogRunner::clear(); }

    void rightsWithoutProgramNames();
    void okNeedsARecord();
    void modalFormsOnlyHide();
    void editorGuardsItsEdit_data() { addBackendRows(); }
    void editorGuardsItsEdit();
    void everyWayOfClosingIsGuarded_data();
    void everyWayOfClosingIsGuarded();
    void recordViewSendsNoReports();
    void pageControlGuard();
    void formGoingSavesLayoutAndClosesData_data() { addBackendRows(); }
    void formGoingSavesLayoutAndClosesData();
};

// Neither form gets a program name or rights before it is shown, so the buttons are seen in their
// default state. The pop form starts with add, edit, delete and print disabled.
void TestPopForms::rightsWithoutProgramNames()
{
    G().IsSystemUser = true; // even an administrator
    auto *pop = new TProbePopForm;
    showActive(pop);
    QVERIFY(!pop->Button_add->isEnabled());
    QVERIFY(!pop->button_edit->isEnabled());
    QVERIFY(!pop->button_delete->isEnabled());
    QVERIFY(!pop->Button_Print->isEnabled());
    delete pop;

    // The pick form has the opposite default for add, edit and delete, while print and save stay
    // disabled.
    auto *pick = new TProbePickForm;
    showActive(pick);
    QVERIFY(pick->button_add->isEnabled());
    QVERIFY(pick->button_edit->isEnabled());
    QVERIFY(pick->button_delete->isEnabled());
    QVERIFY(!pick->Button_Print->isEnabled());
    QVERIFY(!pick->button_save->isEnabled());
    delete pick;
}

// F3 acts as OK. No data is attached to the form, so there is no current record to return: the
// user gets the message and the form stays open.
void TestPopForms::okNeedsARecord()
{
    auto *pick = new TProbePickForm;
    showActive(pick);
    QTest::keyClick(pick->DBGrid, Qt::Key_F3);
    QCOMPARE(prompts().texts(), QStringList{"必须选择一个记录"});
    QVERIFY(pick->isVisible());
    delete pick;
}

void TestPopForms::modalFormsOnlyHide()
{
    // QPointer turns null when the form is deleted, which is how the test can tell hiding from
    // freeing.
    QPointer<TProbePickForm> pick = new TProbePickForm;
    int result = -1;
    DialogRunner::push([&](QDialog *d) {
        d->show();
        QTest::keyClick(static_cast<TProbePickForm *>(d)->DBGrid, Qt::Key_F12);
        return d->result();
    });
    result = DialogRunner::exec(pick);
    QCOMPARE(result, int(QDialog::Rejected));
    // A deleteLater() would still be waiting in the event queue. Delivering it now makes the next
    // check meaningful; without this step the pointer could be non-null just because the deletion
    // had not run yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!pick.isNull()); // hidden; the opener frees it
    QVERIFY(!pick->isVisible());
    delete pick;
}

void TestPopForms::editorGuardsItsEdit()
{
    // The database is declared before the query, so the query is destroyed first and the database
    // outlives it.
    ScratchDb db(currentBackend());
    makeList(db.name());
    TKQQuery list;
    openList(list, db.name());
    QPointer<TProbeEditor> editor = new TProbeEditor;
    // The editor gets the address of the test's own query, so F6 in the editor puts this very list
    // into edit state and the test can watch it from outside.
    editor->EditQuery = &list;
    editor->Rights.Add = true;
    bool refused = false, closedAfterCancel = false;
    QString shownAfterCancel;
    DialogRunner::push([&](QDialog *d) {
        auto *e = static_cast<TProbeEditor *>(d);
        showActive(e);
        QTest::keyClick(e->Name, Qt::Key_F6); // edit the list's record
        // QVERIFY cannot stand in a handler that returns a number. Leaving early keeps refused
        // false, and the check after exec then fails the test.
        if (list.state() != DatasetState::Edit)
            return -1;
        QTest::keyClick(e->Name, Qt::Key_F10); // no find button: nothing
        // With the old text selected, the typed X replaces 甲 instead of being added to it.
        e->Name->selectAll();
        QTest::keyClicks(e->Name, "X");
        refused = !e->close() && e->isVisible();
        QTest::keyClick(e->Name, Qt::Key_F9);
        // F9 has cancelled the edit, so the field must read 甲 again before the second close is
        // tried.
        shownAfterCancel = list.fieldByName("NAME")->asString();
        closedAfterCancel = e->close();
        return e->result();
    });
    DialogRunner::exec(editor);
    QVERIFY(refused);
    QVERIFY(closedAfterCancel);
    QCOMPARE(shownAfterCancel, QString("甲"));
    // The whole list is compared, so this also proves that F10 and the close after F9 gave no
    // message.
    QCOMPARE(prompts().texts(), QStringList{"必须先按“保存”或“取消”按钮后才能关闭窗口"});
    // Read from the table and not from the query: neither the refused close nor the cancel has
    // written the X.
    QCOMPARE(GetSQLValueStr(db.name(), "SELECT NAME FROM T_LIST WHERE ID = '1'"), QString("甲"));
    QVERIFY(!editor.isNull());

    // Navigation over the list with the end messages.
    editor->show();
    // The list still stands on row 1 of 2, so the first click moves to ID 2 and the second finds
    // no further row and brings the message.
    editor->button1_next->click();
    QCOMPARE(list.fieldByName("ID")->asString(), QString("2"));
    editor->button1_next->click();
    QCOMPARE(prompts().last(), QString("已到最后一个纪录"));
    editor->button1_first->click();
    editor->button1_prior->click();
    QCOMPARE(prompts().last(), QString("已到第一个纪录"));
    delete editor;
}

// Whichever way the user closes an editor with an edit in progress (the close box, the
// window system's close as Alt+F4 sends it, Esc, F12), the guard keeps it open with the
// edit, the typed text and the focus where they were; after 取消 it closes at once.
void TestPopForms::everyWayOfClosingIsGuarded_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("close box") << 0;
    QTest::newRow("window system close") << 1;
    QTest::newRow("Esc") << 2;
    QTest::newRow("F12") << 3;
}

void TestPopForms::everyWayOfClosingIsGuarded()
{
    QFETCH(int, way);
    // One back end is enough here, as the rows of this test vary the way of closing and not the
    // database.
    ScratchDb db(Backend::SQLite);
    makeList(db.name());
    TKQQuery list;
    openList(list, db.name());
    QPointer<TProbeEditor> editor = new TProbeEditor;
    editor->EditQuery = &list;
    editor->Rights.Add = true;
    // Used twice in the same run, before and after F9, so the refused and the accepted close take
    // the same route.
    auto attempt = [way](TProbeEditor *e) {
        switch (way) {
        case 0: e->close(); break;
        case 1: {
            QCloseEvent ce;
            // The event goes to the QWindow and not to the widget, the way a close from the
            // platform arrives. windowHandle() is null until the form has a native window, so the
            // form must be shown first.
            QCoreApplication::sendEvent(e->windowHandle(), &ce);
            break;
        }
        case 2: QTest::keyClick(e->Name, Qt::Key_Escape); break;
        default: QTest::keyClick(e->Name, Qt::Key_F12); break;
        }
    };
    bool open = false, editing = false, focused = false, closedAfterCancel = false;
    QString typed;
    DialogRunner::push([&](QDialog *d) {
        auto *e = static_cast<TProbeEditor *>(d);
        showActive(e);
        QTest::keyClick(e->Name, Qt::Key_F6);
        e->Name->setFocus();
        e->Name->selectAll();
        QTest::keyClicks(e->Name, "Xy");
        attempt(e);
        // Lets work queued by the close attempt run first, so that a form closing a moment later
        // would not be taken for an open one.
        QCoreApplication::processEvents();
        open = e->isVisible();
        editing = list.isEditing();
        focused = QApplication::focusWidget() == e->Name;
        // Taken from the control, to show that the text typed so far survives the refused close.
        typed = e->Name->text();
        QTest::keyClick(e->Name, Qt::Key_F9);
        attempt(e);
        closedAfterCancel = !e->isVisible();
        return e->result();
    });
    DialogRunner::exec(editor);
    QVERIFY(open);
    QVERIFY(editing);
    QVERIFY(focused);
    QCOMPARE(typed, QString("Xy"));
    QCOMPARE(prompts().texts(), QStringList{"必须先按“保存”或“取消”按钮后才能关闭窗口"});
    QVERIFY(closedAfterCancel);
    QVERIFY(!list.isEditing());
    delete editor;
}

void TestPopForms::recordViewSendsNoReports()
{
    // The notifier is one shared object, so both spies must be in place before the view is shown,
    // or an early report would be missed.
    QSignalSpy shown(&TKQChildNotifier::instance(), &TKQChildNotifier::childShown);
    QSignalSpy closed(&TKQChildNotifier::instance(), &TKQChildNotifier::childClosed);
    auto *view = new TProbeView;
    showActive(view);
    QVERIFY(!view->Button_ok->isVisible());
    QTest::keyClick(view, Qt::Key_F3); // the hidden OK does nothing
    QVERIFY(view->isVisible());
    QTest::keyClick(view, Qt::Key_F12);
    QVERIFY(!view->isVisible());
    QCOMPARE(view->result(), int(QDialog::Rejected));
    QCOMPARE(shown.count(), 0);
    QCOMPARE(closed.count(), 0);
    delete view;
}

void TestPopForms::pageControlGuard()
{
    TKQPageControl pages;
    pages.addTab(new QWidget, "主档");
    pages.addTab(new QWidget, "明细");
    pages.addTab(new QWidget, "其他");
    Dataset master;
    master.defineField("ID", FieldType::String, 6);
    master.open();
    Dataset detail;
    detail.defineField("ID", FieldType::String, 6);
    detail.open();
    DataSource detailSource;
    detailSource.setDataset(&detail);
    pages.QyMaster = &master;
    pages.DataSource1 = &detailSource;
    // Counts the calls without touching the flag, so this handler lets the change through and the
    // built-in rules decide.
    int userCalls = 0;
    pages.OnChanging = [&](bool &) { ++userCalls; };
    pages.InstallChangeGuard();
    QSignalSpy changed(&pages, &TKQPageControl::pageChanged);

    // The master is empty: leaving the first page is refused.
    pages.setCurrentIndex(1);
    QCOMPARE(pages.currentIndex(), 0);
    QCOMPARE(prompts().texts(), QStringList{"没有主档数据记录，不能改变页面"});
    QCOMPARE(changed.count(), 0);

    // From another page the change is allowed.
    master.append();
    master.fieldByName("ID")->setValue("M1");
    master.post();
    pages.setCurrentIndex(2);
    QCOMPARE(pages.currentIndex(), 2);
    // The record was there just to get off the first page. With it gone, the next change starts
    // from page 2 with an empty master, which shows that the rule holds for leaving page 0.
    master.first();
    master.deleteRecord();
    pages.setCurrentIndex(1);
    QCOMPARE(pages.currentIndex(), 1);
    // Three changes were tried but two are counted: the one refused for the empty master did not
    // reach the user's handler.
    QCOMPARE(userCalls, 2);

    // A data set being edited keeps the page.
    prompts().clear();
    // The guard sees the detail through DataSource1, so an unsaved new record there is enough to
    // hold the page, whatever the master's state.
    detail.append();
    pages.setCurrentIndex(2);
    QCOMPARE(pages.currentIndex(), 1);
    QCOMPARE(prompts().texts(), QStringList{"必须先保存或取消新增的数据或修改后的数据"});
    // Without this the next refusal could come from the open edit and not from the handler under
    // test.
    detail.cancel();

    // The user's handler may refuse as well.
    pages.OnChanging = [](bool &allow) { allow = false; };
    pages.setCurrentIndex(2);
    QCOMPARE(pages.currentIndex(), 1);
}

// A list window whose grid keeps the user's layout in a layout table.
class TProbeListForm : public TKQDForm {
public:
    TProbeListForm(const QString &db) : TKQDForm(nullptr)
    {
        setObjectName("ProbeListForm");
        Grid = new TKQNDBGrid(Panel1);
        Grid->setObjectName("DBGrid1");
        new QVBoxLayout(Panel1);
        Panel1->layout()->addWidget(Grid);
        // User, form name and the grid's object name, together with the field, make the key of a
        // layout row. The test looks the saved width up by these same values.
        Grid->FormName = "ProbeListForm";
        Grid->UserID = "U01";
        Grid->DataBaseName = db;
        Grid->TableName = "T_LAYOUT";
        TFieldsData id;
        id.FieldName = "ID";
        id.Caption = "编号";
        id.Width = 10;
        id.Visible = true;
        TFieldsData name = id;
        name.FieldName = "NAME";
        name.Caption = "名称";
        name.Width = 20;
        auto fields = MakeFieldsData({id, name});
        // Query and grid are given the same field list, so the columns and the data agree on names
        // and captions.
        Query->SetFieldsData(fields);
        Grid->SetFieldsData(fields);
        Grid->setDataSource(DS);
        Query->DBNGride = Grid;
        Query->setDatabaseName(db);
        Query->setSqlText("SELECT ID, NAME FROM T_LIST ORDER BY ID");
        Query->OpenQuery();
        InitQueryInfo(Query);
        Query->setDatabaseName(db);
    }
    TKQNDBGrid *Grid;
};

void TestPopForms::formGoingSavesLayoutAndClosesData()
{
    ScratchDb db(currentBackend());
    makeList(db.name());
    // The layout table must exist before the window closes, since that is when the width is
    // written. Its primary key allows one row per user, form, grid and field.
    QVERIFY(ExecSQL(db.name(), "CREATE TABLE T_LAYOUT (USE_ID VARCHAR(16) NOT NULL, FORM_NAME VARCHAR(50) NOT NULL, "
                               "DBGRID_NAME VARCHAR(50) NOT NULL, FIELD_NAME VARCHAR(40) NOT NULL, FIELD_WIDTH INTEGER, "
                               "FIELD_ORDER INTEGER, CONSTRAINT PK_T_LAYOUT PRIMARY KEY (USE_ID, FORM_NAME, DBGRID_NAME, FIELD_NAME))"));
    QPointer<TProbeListForm> f = new TProbeListForm(db.name());
    // The query is watched on its own pointer, because f turns null once the window is gone.
    QPointer<TKQQuery> query = f->Query;
    QVERIFY(query->active());
    showActive(f);
    // A width the form was not set up with, so finding 200 in the table later proves it came from
    // this resize.
    f->Grid->horizontalHeader()->resizeSection(f->Grid->columnOfField("NAME"), 200);
    bool closedBeforeGoing = false;
    // Connected before the close, so that the change to Inactive is caught while the query still
    // exists; a query destroyed without being closed would leave the flag false.
    connect(query.data(), &Dataset::stateChanged, [&](DatasetState s) {
        if (s == DatasetState::Inactive)
            closedBeforeGoing = true;
    });
    QVERIFY(f->close());
    // The window is freed some time after close() returns, so the check runs the event loop until
    // the pointer is null.
    QTRY_VERIFY(f.isNull());
    QVERIFY(closedBeforeGoing);
    QCOMPARE(GetSQLValueStr(db.name(), "SELECT FIELD_WIDTH FROM T_LAYOUT WHERE USE_ID = 'U01' AND "
                                       "FORM_NAME = 'ProbeListForm' AND DBGRID_NAME = 'DBGrid1' AND FIELD_NAME = 'NAME'"),
             QString("200"));
}

VELMORA_TEST_MAIN(TestPopForms)
#include "tst_popforms.moc"
