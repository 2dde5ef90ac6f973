// The data-window kit: the editor the factory makes for each kind of column with
// its byte limit, and a data form whose buttons, trees and audit stamps follow the
// data's state without any refresh by the window.
#include "DataWindowFixture.h"
#include "TestSupport.h"
#include "ByteWidth.h"
#include "DBControls.h"
#include "DbError.h"
#include "KQDFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQQueryUnit.h"
#include "KQNDBGridUnit.h"
#include "KQTreeViewUnit.h"
#include "ListPreview.h"
#include "RequestStandIn.h"
#include "SchemaUnit.h"
#include "SelectItemUnit.h"
#include "WindowKinds.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

// The editor kind is the type of two columns in editorKinds_data(), so it has to be known as a
// meta type.
Q_DECLARE_METATYPE(velmora::TEditorKind)

namespace {

// The tests create their ScratchDb without a name and then reach it, directly or through a window,
// under this one.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// A decimal settings table window reduced to what the kit gives.
class ProbeDataForm : public TKQDForm {
public:
    // Ends by opening the query, so the database and its table must exist before this window is
    // constructed.
    explicit ProbeDataForm(QWidget *owner = nullptr) : TKQDForm(owner)
    {
        setTable("KQ_DECIMAL_TABLE");
        Tree = new TKQTreeView(Panel1);
        editorFactory().makePanel(Panel1, "Panel2", QString(), {{.FieldName = "FORM_NAME", .Name = "Edit1"}});
        Query->OpenQuery();
    }
    TKQTreeView *Tree;
};

// A window said once as a description: two editors across (the second a button
// editor), the audit editors, a uniqueness rule on the key, a display format.
class DescribedProbe : public TKQDForm {
public:
    explicit DescribedProbe(QWidget *owner = nullptr) : TKQDForm(owner)
    {
        // Into() ties a member to the editor made for it. The members' null initialisers run
        // before this body, so the pointers filled in here stay. The uniqueness rule gives only
        // its message; the columns to compare come from the schema's key.
        describe({.Table = "KQ_DECIMAL_TABLE",
                  .Fields = {{.FieldName = "FORM_NAME", .Caption = "窗体名称", .DataType = "C", .Required = true},
                             {.FieldName = "DECIMAL_NUMBER", .Caption = "小数位数", .DataType = "N",
                              .DisplayFormat = "0.0"}},
                  .Unique = {{.Message = "窗体名称重复"}},
                  .Editors = {{.FieldName = "FORM_NAME", .Name = "EditName", .Into = Into(EditName)},
                              {.FieldName = "DECIMAL_NUMBER", .Name = "EditNumber",
                               .Button = Pick{.Choose = [this] { return choose(); }}, .Into = Into(EditNumber)}},
                  .Across = 2,
                  .AuditPrefix = "Audit"});
        // Descending order brings the row with 2 to the front, which the display format check
        // relies on. The query is not opened here, so the layout can be checked without rows.
        Query->setSqlText("SELECT * FROM KQ_DECIMAL_TABLE ORDER BY DECIMAL_NUMBER DESC");
    }
    // Writes into the current record, so it may run only while the query is adding or editing. The
    // counter tells the test whether the button let the call through.
    bool choose()
    {
        ++Chosen;
        Query->fieldByName("DECIMAL_NUMBER")->setAsString("4");
        return true;
    }
    // Called by the kit when a record is shown; counting the calls is enough to see that moving to
    // another row triggers it.
    void recordShown() override { ++Shown; }
    TKQDBEdit *EditName = nullptr;
    TKQDBComboEdit *EditNumber = nullptr;
    int Chosen = 0;
    int Shown = 0;
};

// A window with two grids whose layouts are stored and two printouts: 甲 names
// no dataset, 乙 names its own and adds its title; each is offered while its flag is on.
class PrintoutsProbe : public TKQDForm {
public:
    PrintoutsProbe() : TKQDForm(nullptr)
    {
        setWindowTitle("样例窗口");
        setTable("KQ_DECIMAL_TABLE");
        // The window's main grid belongs to its query and takes GridLayoutTable below, while the
        // second grid needs an entry of its own.
        Query->DBNGride = new TKQNDBGrid(Panel1);
        Other = new TKQNDBGrid(Panel1);
        // The entry in GridLayouts refers to the grid by this object name, so the two strings must
        // stay the same.
        Other->setObjectName("Other");
        // Created before describe(), because the request of the second printout takes a copy of
        // this pointer. Its object name appears in the expected texts of the tests.
        Others = new TKQQuery(this);
        Others->setObjectName("Others");
        // The functions read the flags through this when a printout is asked for, not now, so a
        // test can still change them after construction. Only the second printout sets Empty,
        // which lets it print without rows.
        describe({.GridLayoutForm = "Probe",
                  .GridLayoutTable = "SYS_ROOM_MONEY_QUERY_TABLE",
                  .GridLayouts = {{.Grid = "Other", .Table = "SYS_SELECT_PAY_MONEY_TABLE"}},
                  .Printouts = {{.Caption = "甲", .Request = {.PrintIndex = "A"}, .Offered = [this] { return OfferA; }},
                                {.Caption = "乙",
                                 .Request = {.PrintIndex = "B", .ExportDataSet = Others},
                                 .Empty = true,
                                 .Offered = [this] { return OfferB; },
                                 .Complete =
                                     [this](PrintRequest &p) {
                                         // The request is passed by reference, so the title set
                                         // here reaches the print form. The returned flag decides
                                         // whether printing goes on at all.
                                         p.ExportReportName = "乙表";
                                         return CompleteB;
                                     },
                                 .After = [this] { ++AfterB; },
                                 .Preview = [this] { ++PreviewB; }}}});
        Query->setSqlText("SELECT * FROM KQ_DECIMAL_TABLE");
    }
    TKQNDBGrid *Other;
    TKQQuery *Others;
    bool OfferA = true, OfferB = true, CompleteB = true;
    // Only the second printout counts, so both stay 0 when the first one is printed.
    int AfterB = 0, PreviewB = 0;
};

} // namespace

class TestDataKit : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
    }

    // The editor of each kind of column: its class, and the byte limit of text from the schema.
    void editorKinds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("letter"); // the column's DataType
        // Auto leaves the choice to the factory, and the kind column holds what it should settle
        // on.
        QTest::addColumn<TEditorKind>("asked");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<TEditorKind>("kind");
        QTest::addColumn<QString>("className");
        // The limit in bytes, 0 for an editor without a byte limit.
        QTest::addColumn<int>("bytes");
        const TEditorKind A = TEditorKind::Auto;
        QTest::newRow("text VARCHAR(60)") << "KQ_DECIMAL_TABLE" << "FORM_NAME" << "C" << A << QStringList()
                                          << TEditorKind::Text << "velmora::TKQDBEdit" << 60;
        QTest::newRow("text VARCHAR(10)") << "SYS_COMPANY_TABLE" << "COMPANY_POSTCODE" << "C" << A << QStringList()
                                          << TEditorKind::Text << "velmora::TKQDBEdit" << 10;
        // With no letter the column list stays empty, so both the kind and the limit of 40 must
        // come from the schema.
        QTest::newRow("text without a column letter") << "SYS_COMPANY_TABLE" << "COMPANY_BANK" << "" << A
                                                      << QStringList() << TEditorKind::Text << "velmora::TKQDBEdit" << 40;
        QTest::newRow("number by letter") << "KQ_DECIMAL_TABLE" << "DECIMAL_NUMBER" << "N" << A << QStringList()
                                          << TEditorKind::Number << "velmora::TKQDBEdit" << 0;
        QTest::newRow("number by schema type") << "SYS_COMPANY_TABLE" << "ORDER_ID" << "" << A << QStringList()
                                               << TEditorKind::Number << "velmora::TKQDBEdit" << 0;
        QTest::newRow("date by letter") << "KQ_DECIMAL_TABLE" << "EDIT_DATE" << "D" << A << QStringList()
                                        << TEditorKind::Date << "velmora::TKQDBComboEdit" << 0;
        QTest::newRow("date by schema type") << "SYS_COMPANY_TABLE" << "CREATE_DATE" << "" << A << QStringList()
                                             << TEditorKind::Date << "velmora::TKQDBComboEdit" << 0;
        // The column is a text by its letter; the given items are what make it a value list.
        QTest::newRow("value list") << "KQ_DECIMAL_TABLE" << "SET_ABANDON" << "C" << A
                                    << QStringList{"四舍五入", "五舍六入"} << TEditorKind::ValueList
                                    << "velmora::TKQDBComboBox" << 0;
        // This row and the next use the same column with the same letter. Nothing in the data
        // calls for a check box or a memo, so such a kind has to be asked for.
        QTest::newRow("check box") << "SYS_COMPANY_TABLE" << "NOTE" << "C" << TEditorKind::Check << QStringList()
                                   << TEditorKind::Check << "velmora::DBCheckBox" << 0;
        QTest::newRow("memo") << "SYS_COMPANY_TABLE" << "NOTE" << "C" << TEditorKind::Memo << QStringList()
                              << TEditorKind::Memo << "velmora::DBMemo" << 0;
        // The letter says text, yet the schema's type decides for a picture.
        QTest::newRow("picture by schema type") << "SYS_PRINT_ROOM_MONEY_TABLE" << "PRINT_TABLE" << "C" << A << QStringList()
                                                << TEditorKind::Picture << "velmora::DBImage" << 0;
    }
    void editorKinds()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, letter);
        QFETCH(TEditorKind, asked);
        QFETCH(QStringList, items);
        QFETCH(TEditorKind, kind);
        QFETCH(QString, className);
        QFETCH(int, bytes);
        QVERIFY(schema::findTable(table));
        DataSource source;
        auto columns = MakeFieldsData();
        if (!letter.isEmpty())
            columns->append({.FieldName = field, .Caption = "项目", .DataType = letter});
        // The factory shares the column list with the test, and makeEditor() records the new
        // editor in it, which the last check reads back.
        EditorFactory factory(&source, table, columns);
        const TEditorData d{.FieldName = field, .Name = "Editor1", .Kind = asked, .Items = items};
        QCOMPARE(factory.kindOf(d), kind);
        // Owns the editor and deletes it at the end of the row.
        QWidget parent;
        QWidget *e = factory.makeEditor(d, &parent);
        // The meta object names the object's actual class, so a plain base editor in place of the
        // expected class is noticed.
        QCOMPARE(QString::fromLatin1(e->metaObject()->className()), className);
        QCOMPARE(e->objectName(), QString("Editor1"));
        // Every editor is a bound control, the button edits too.
        auto *bound = dynamic_cast<DataBound *>(e);
        QVERIFY(bound);
        QCOMPARE(bound->dataField(), field);
        // Stays 0 unless the editor is a line edit that carries a byte width validator, so the
        // rows expecting 0 also prove that no such limit was set.
        int limit = 0;
        if (auto *line = qobject_cast<QLineEdit *>(e))
            if (auto *v = qobject_cast<const ByteWidthValidator *>(line->validator()))
                limit = v->maxBytes();
        QCOMPARE(limit, bytes);
        if (auto *combo = qobject_cast<QComboBox *>(e))
            QCOMPARE(combo->count(), int(items.size()));
        if (!letter.isEmpty())
            QCOMPARE(columns->at(0).EditControl.data(), e); // the required test finds its editor
    }

    // A panel: one captioned row per editor, then the read-only audit editors.
    void panelLayout()
    {
        DataSource source;
        // Only the first field has a column entry, so that the captions of the two editors come
        // from different sources.
        auto columns = MakeFieldsData({{.FieldName = "COMPANY_NAME", .Caption = "公司名称", .DataType = "C"}});
        EditorFactory factory(&source, "SYS_COMPANY_TABLE", columns);
        QWidget parent;
        QFrame *panel = factory.makePanel(&parent, "PanelDept", "部门资料",
                                          {{.FieldName = "COMPANY_NAME", .Name = "DBEdit10", .Caption = "部门名称"},
                                           {.FieldName = "NOTE", .Name = "DBEdit13"}},
                                          "DeptAudit");
        QCOMPARE(panel->objectName(), QString("PanelDept"));
        QStringList labels;
        for (QLabel *l : panel->findChildren<QLabel *>())
            labels << l->text();
        // Title first, then one label per row. The caption given with the editor wins over the
        // column's 公司名称, a field with neither shows its own name, and the four audit labels close
        // the list.
        QCOMPARE(labels, (QStringList{"部门资料", "部门名称", "NOTE", "修改人员", "修改日期", "建档人员", "建档日期"}));
        // The prefix DeptAudit is numbered from 1, one name for each of the four audit editors.
        for (int i = 1; i <= 4; ++i) {
            auto *audit = panel->findChild<DBEdit *>(QStringLiteral("DeptAudit%1").arg(i));
            QVERIFY(audit);
            QVERIFY(audit->isReadOnly());
            QCOMPARE(controlTag(audit), 3);
        }
        QCOMPARE(panel->findChild<DBEdit *>("DBEdit10")->dataField(), QString("COMPANY_NAME"));
    }

    // A description gives the members, the layout N across, the button editor that
    // picks only while editing, the uniqueness check from the schema's key, the
    // display format and the record hook.
    void describedWindow_data() { addBackendRows(); }
    void describedWindow()
    {
        // Declared before the window, so it is destroyed after it and the window's query never
        // outlives the connection.
        ScratchDb db(currentBackend());
        runSql(kDb, schema::createTableSql(*schema::findTable("KQ_DECIMAL_TABLE"), DbRegistry::dialect(kDb)));
        addRow("KQ_DECIMAL_TABLE", {{"FORM_NAME", "房产销售管理"}, {"DECIMAL_NUMBER", 2}});
        addRow("KQ_DECIMAL_TABLE", {{"FORM_NAME", "房产销售单价"}, {"DECIMAL_NUMBER", 0}});
        DescribedProbe f;
        QVERIFY(f.EditName && f.EditNumber);
        QCOMPARE(f.EditNumber->dataField(), QString("DECIMAL_NUMBER"));
        QGridLayout *g = f.editorGrid();
        int row, col, rs, cs;
        g->getItemPosition(g->indexOf(f.EditNumber), &row, &col, &rs, &cs);
        QCOMPARE(QPair(row, col), QPair(0, 3)); // beside the first, after its label
        QVERIFY(f.findChild<DBEdit *>("Audit1"));
        g->getItemPosition(g->indexOf(f.findChild<DBEdit *>("Audit1")), &row, &col, &rs, &cs);
        // Two editors across fill row 0, so the audit editors start on the next row.
        QCOMPARE(row, 1);
        // The description names no starting control; the first editor becomes it.
        QCOMPARE(f.Query->ActiveControl, QString("EditName"));

        f.Query->OpenQuery();
        // The first row holds 2 because of the descending order, and the format 0.0 shows it with
        // one decimal.
        QCOMPARE(f.Query->fieldByName("DECIMAL_NUMBER")->displayText(), QString("2.0"));
        // Taken after opening, which may itself have shown a record, so that only the step to the
        // next row is measured.
        const int shown = f.Shown;
        f.Query->next();
        QVERIFY(f.Shown > shown);

        f.EditNumber->ButtonClick(); // browsing: nothing is picked
        QCOMPARE(f.Chosen, 0);
        // A new record puts the query in an editing state, so the same click now reaches choose(),
        // which writes 4 into the field.
        f.Query->AppendRecord();
        f.EditNumber->ButtonClick();
        QCOMPARE(f.Chosen, 1);
        QCOMPARE(f.Query->fieldByName("DECIMAL_NUMBER")->asString(), QString("4"));

        // The key taken already: refused, nothing stored.
        prompts().clear();
        f.Query->fieldByName("FORM_NAME")->setAsString("房产销售单价");
        // A refused save may end in AbortError, which is expected here. The test judges by the
        // message and by the row count, which must still be 2.
        try {
            f.Query->SaveRecord();
        } catch (const AbortError &) {
        }
        QVERIFY(prompts().contains("窗体名称重复"));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT COUNT(*) FROM KQ_DECIMAL_TABLE"), QString("2"));
    }

    // Each grid's layout is stored under the window's form name in its own table.
    void gridLayouts()
    {
        // Needs no database, because this window's constructor sets the query text without opening
        // it.
        PrintoutsProbe f;
        QCOMPARE(f.Query->DBNGride->FormName + " " + f.Query->DBNGride->TableName, QString("Probe SYS_ROOM_MONEY_QUERY_TABLE"));
        QCOMPARE(f.Other->FormName + " " + f.Other->TableName, QString("Probe SYS_SELECT_PAY_MONEY_TABLE"));
    }

    // The print button offers the printouts offered now, asks which only when
    // more than one is, and prints the chosen one completed by the window: a
    // request naming no dataset prints the window's rows and takes its title.
    void printouts_data()
    {
        QTest::addColumn<bool>("offerA");
        QTest::addColumn<bool>("offerB");
        QTest::addColumn<int>("choice"); // the item chosen when asked (0: the choice closed)
        QTest::addColumn<bool>("completeB");
        QTest::addColumn<bool>("rows");  // the window's rows are there
        // The steps in order, joined by semicolons: the question asked, the request as index,
        // bookmark dataset, export dataset and title (a dash for no dataset), any message, then
        // how often the second printout's After ran.
        QTest::addColumn<QString>("expected");
        QTest::newRow("both, the second chosen") << true << true << 2 << true << true
                                                 << "asked 操作选择窗口: 甲|乙; B - Others 乙表; after 1";
        // The first printout names no dataset, so both places are filled with the window's Query
        // and the title is the window's own.
        QTest::newRow("both, the first chosen") << true << true << 1 << true << true
                                                << "asked 操作选择窗口: 甲|乙; A Query Query 样例窗口; after 0";
        QTest::newRow("choice closed") << true << true << 0 << true << true << "asked 操作选择窗口: 甲|乙; after 0";
        QTest::newRow("one offered: not asked") << false << true << 0 << true << true << "B - Others 乙表; after 1";
        QTest::newRow("completion refuses") << false << true << 0 << false << true << "after 0";
        // The first printout needs rows and is stopped with a message before any request is made.
        // The next row has none either, but its printout is marked Empty and goes through.
        QTest::newRow("no rows") << true << false << 0 << true << false << "said 没有数据，不能打印; after 0";
        QTest::newRow("no rows, printed empty") << false << true << 0 << true << false << "B - Others 乙表; after 1";
        QTest::newRow("none offered") << false << false << 0 << true << true << "after 0";
    }
    void printouts()
    {
        QFETCH(bool, offerA);
        QFETCH(bool, offerB);
        QFETCH(int, choice);
        QFETCH(bool, completeB);
        QFETCH(bool, rows);
        QFETCH(QString, expected);
        ScratchDb db(Backend::SQLite);
        for (const char *table : {"KQ_DECIMAL_TABLE", "SYS_ROOM_MONEY_QUERY_TABLE"}) // the rows, the list's layout
            runSql(kDb, schema::createTableSql(*schema::findTable(table), DbRegistry::dialect(kDb)));
        if (rows)
            addRow("KQ_DECIMAL_TABLE", {{"FORM_NAME", "房产销售管理"}, {"DECIMAL_NUMBER", 2}});
        registerRequestStandIn(kinds::PrintEntry);
        const auto unregister = qScopeGuard([] { WindowRegistry::remove(kinds::PrintEntry); });
        PrintoutsProbe f;
        f.OfferA = offerA;
        f.OfferB = offerB;
        f.CompleteB = completeB;
        f.Query->OpenQuery();
        QStringList seen;
        // The chooser, when it is asked, and the print entry form.
        const auto dialog = [&](QDialog *d) {
            if (auto *chooser = qobject_cast<TSelectItemQueryForm *>(d)) {
                seen << "asked " + chooser->windowTitle() + ": " + chooser->items().join('|');
                if (!choice)
                    return int(QDialog::Rejected);
                // The choice counts from 1 because 0 means closed, while the items count from 0.
                chooser->item(choice - 1)->setChecked(true);
                // Goes through the real button, so the result passed on is the one the chooser
                // sets itself.
                chooser->Button_ok->click();
                return chooser->result();
            }
            if (const std::optional<PrintRequest> &p = static_cast<RequestStandIn *>(d)->Print) {
                const auto name = [](const Dataset *ds) { return ds ? ds->objectName() : QString("-"); };
                seen << p->PrintIndex + " " + name(p->BookmarkDataSet) + " " + name(p->ExportDataSet) + " " +
                            p->ExportReportName;
            }
            return int(QDialog::Accepted);
        };
        // Pushed twice, because one run can open two dialogs: the chooser, then the print entry
        // form.
        DialogRunner::push(dialog);
        DialogRunner::push(dialog);
        prompts().clear();
        f.printDescribed();
        // Messages are collected after the run, so they come behind the dialogs in the log
        // whatever the moment they appeared.
        for (const QString &said : prompts().texts())
            seen << "said " + said;
        seen << "after " + QString::number(f.AfterB);
        QCOMPARE(seen.join("; "), expected);
        // Rows that open fewer than two dialogs leave a handler waiting, which must not answer a
        // dialog of a later test.
        DialogRunner::clear();
    }

    // While no print entry form is registered, a completed printout shows its own
    // preview, and one without shows its request's list; with the form, neither.
    void previews_data()
    {
        QTest::addColumn<bool>("offerA"); // 甲 (no preview of its own) offered alone, else 乙
        QTest::addColumn<bool>("completeB");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QString>("expected");
        // A preview is not a printout: it is shown once, but After does not run.
        QTest::newRow("own preview") << false << true << false << "preview 1; after 0";
        QTest::newRow("completion refuses") << false << false << false << "preview 0; after 0";
        // With the form registered the request goes there, the preview stays unused and After runs
        // once.
        QTest::newRow("print entry form") << false << true << true << "handed B; preview 0; after 1";
        QTest::newRow("the request's list") << true << true << false << "listed A.QuickRep1; preview 0; after 0";
    }
    void previews()
    {
        QFETCH(bool, offerA);
        QFETCH(bool, completeB);
        QFETCH(bool, registered);
        QFETCH(QString, expected);
        ScratchDb db(Backend::SQLite);
        for (const char *table : {"KQ_DECIMAL_TABLE", "SYS_ROOM_MONEY_QUERY_TABLE"})
            runSql(kDb, schema::createTableSql(*schema::findTable(table), DbRegistry::dialect(kDb)));
        addRow("KQ_DECIMAL_TABLE", {{"FORM_NAME", "房产销售管理"}, {"DECIMAL_NUMBER", 2}});
        if (registered)
            registerRequestStandIn(kinds::PrintEntry);
        const auto unregister = qScopeGuard([] { WindowRegistry::remove(kinds::PrintEntry); });
        QStringList seen;
        setListPreviewHook([&](const ListReport &report, const RowSource &) { seen << "listed " + report.objectName(); });
        // The hook holds a reference to seen. This guard is declared later and so runs first,
        // which takes the hook away before the list is destroyed.
        const auto unhook = qScopeGuard([] { setListPreviewHook({}); });
        DialogRunner::push([&](QDialog *d) {
            if (const std::optional<PrintRequest> &p = static_cast<RequestStandIn *>(d)->Print)
                seen << "handed " + p->PrintIndex;
            return int(QDialog::Accepted);
        });
        PrintoutsProbe f;
        f.OfferA = offerA;
        // Exactly one printout is offered, so no chooser opens and a single dialog handler is
        // enough.
        f.OfferB = !offerA;
        f.CompleteB = completeB;
        f.Query->OpenQuery();
        f.printDescribed();
        seen << "preview " + QString::number(f.PreviewB) << "after " + QString::number(f.AfterB);
        QCOMPARE(seen.join("; "), expected);
        DialogRunner::clear();
    }

    // The buttons, the tree and the stamps follow each state change made on the
    // query itself, with no refresh by the window; a button without an action is hidden.
    void followsState_data() { addBackendRows(); }
    void followsState()
    {
        ScratchDb db(currentBackend());
        runSql(kDb, schema::createTableSql(*schema::findTable("KQ_DECIMAL_TABLE"), DbRegistry::dialect(kDb)));
        addRow("KQ_DECIMAL_TABLE", {{"FORM_NAME", "房产销售管理"}, {"DECIMAL_NUMBER", 0}, {"SET_ABANDON", "四舍五入"}});
        // The stamps take their name from here, so it must be set before the first record is added
        // or edited.
        G().CurrentUserName = "张三";
        ProbeDataForm f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(f.button_find->isHidden());  // no action given
        QVERIFY(!f.button_print->isHidden()); // the kit prints the dataset
        QVERIFY(!f.button_close->isHidden());
        struct Expect {
            bool add, edit, del, save, cancel, tree;
        };
        // The buttons must be right at once after the state change, while the tree is given some
        // time to follow through the event loop.
        auto check = [&](const Expect &x) {
            QCOMPARE(f.button_add->isEnabled(), x.add);
            QCOMPARE(f.button_edit->isEnabled(), x.edit);
            QCOMPARE(f.button_delete->isEnabled(), x.del);
            QCOMPARE(f.button_save->isEnabled(), x.save);
            QCOMPARE(f.button_cancel->isEnabled(), x.cancel);
            QTRY_COMPARE(f.Tree->isEnabled(), x.tree);
        };
        // The values follow the order of the fields in Expect. Editing is the exact opposite of
        // browsing, the tree included, so the user cannot move to another record halfway through a
        // change.
        const Expect browsing{true, true, true, false, false, true};
        const Expect editing{false, false, false, true, true, false};
        check(browsing);
        f.Query->AppendRecord();
        check(editing);
        // Adding stamps only the creation fields, and does so before anything is saved; the edit
        // name must stay null.
        QCOMPARE(f.Query->fieldByName("CREATE_NAME")->asString(), QString("张三"));
        QVERIFY(f.Query->fieldByName("CREATE_DATE")->asDateTime().date().isValid());
        QVERIFY(f.Query->fieldByName("EDIT_NAME")->isNull());
        f.Query->CancelRecord();
        check(browsing);
        f.Query->EditRecord();
        check(editing);
        // Stamped as soon as editing starts, not when the record is saved.
        QCOMPARE(f.Query->fieldByName("EDIT_NAME")->asString(), QString("张三"));
        f.Query->fieldByName("DECIMAL_NUMBER")->setAsString("1");
        f.Query->SaveRecord();
        check(browsing);
        // Read by a separate statement, so it shows what was stored and not what the window holds.
        // No condition is needed: the added record was cancelled, which leaves one row.
        QCOMPARE(GetSQLValueStr(kDb, "SELECT EDIT_NAME FROM KQ_DECIMAL_TABLE"), QString("张三"));
    }
};

VELMORA_TEST_MAIN(TestDataKit)
#include "tst_datakit.moc"
