// The register's pane buttons and 打印F11 on either backend: each button opens
// its window through the registry with what the register hands over, stays
// disabled until that window kind is registered and while its window is open,
// checks the browse right its program needs; printing goes through the print
// entry form when registered and through the list report until then. Also the
// search dialog's pickers, the reminder search and the contract columns.
#include "PropertyRequests.h"
#include "RequestStandIn.h"
#include "DataWindowFixture.h"
#include "RegisterTestSteps.h"
#include "Decimal.h"
#include "EdificeFindPopupUnit.h"
#include "EdificeFormUnit.h"
#include "EdificePaneUnit.h"
#include "FindFormDialogUnit.h"
#include "KQ3DLABELUnit.h"
#include "ListPreview.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "SelectFormUnit.h"
#include "SelectItemUnit.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// The database name as a QString. The grants, the log-in and the direct SQL checks below all go to
// this database, so what a test sets up and what it counts afterwards are in the same place.
const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QStringList kStandIns{"SelectRoomIntoMneyEditForm", "RoomModelEditForm", kPrintEntryFormKind};

// Two nested regions and one room, O1, in the building 001001. The expected texts further down are
// built from these values: the address 东区一号楼101 joins HOUSE_ADD and the room number, and the
// receipt balances start from the 100000 of the room's sum. Changing a figure here means changing
// those expectations too.
void seed()
{
    addRegion("001", "G001", "东区", 1, "项目");
    addRegion("001001", "001", "一号楼", 1, "楼宇");
    registerRows::addBareRoom("O1", "001001", "101",
                              {{"HOUSE_ADD", "东区一号楼"}, {"HOUSE_ORDER_ID", "001001"}, {"ROOM_STATUS_ID", "SS2007000001"},
                               {"REAL_ROOM_MONEY", 100000}, {"REAL_ROOM_SUM_MONEY", 100000}, {"BUILD_AREA", 80}});
}

// An administrator with the register's rights; `payBrowse`: the browse right of the receipts.
void logInUser(bool payBrowse)
{
    // The receipts keep their print right whatever `payBrowse` is, so a refusal in
    // receiptsButton() comes from the browse right alone. The register's own grant also has add
    // and verify, which the receipts' grant lacks, and that difference lets a test tell which
    // program's rights a window was handed. Call this before openRegister(), as the form is opened
    // for the logged-in user.
    addUser(kDb, "U01", "管理员", "1", true);
    grant(kDb, "U01", 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true});
    grant(kDb, "U01", 1, 2, Grant{.browse = payBrowse, .print = true});
    logIn(kDb, "U01");
}

// Makes `kind` open a RequestStandIn, which keeps the request it receives in an optional member
// such as Room, Models or Print. The dialog handlers below static_cast their QDialog to
// RequestStandIn without a check, which holds just as long as the dialog that opens is one
// registered through this function.
void registerStandIn(const QString &kind)
{
    WindowRegistry::add(kind, [](QWidget *o) -> QWidget * { return new RequestStandIn(QString(), o); });
}

// The branches are opened before the click so that a nested node such as 一号楼 is visible in the
// tree. With `rooms` the form is then switched to the room mode; without it the form stays in the
// mode it starts in. The caller owns the form, and since each test declares its WindowDb first,
// the form is destroyed before the database goes.
std::unique_ptr<TEdificeForm> openRegister(const QString &node, bool rooms)
{
    auto form = std::make_unique<TEdificeForm>();
    showWindow(form.get());
    openAllBranches(form->KQTreeView);
    clickItem(form.get(), "KQTreeView", node);
    if (rooms)
        click(form.get(), "RadioButton2");
    return form;
}

QToolButton *paneButton(TEdificeForm *form, const char *name) { return control<QToolButton>(form, name); }

} // namespace

// The tests share one pattern. A handler is queued with DialogRunner::push() before the click,
// because the dialog opens and is answered inside that click; the handler copies what it sees into
// locals, and the checks follow once the click has returned. Checks inside a handler would leave
// the handler, not the test, so handlers just record.
class TestRegisterPanes : public QObject {
    Q_OBJECT
private slots:
    // The registrations go through static calls and the tests don't undo them. Without the removal
    // the second data row of receiptsButton() would find its window kind still registered, and its
    // first check, that the button is disabled, would fail.
    void init()
    {
        startWindowTest();
        for (const QString &k : kStandIns)
            WindowRegistry::remove(k);
    }
    // Runs after a failed test as well. Queued handlers and the preview hook capture locals of the
    // test by reference, so one left over would write to variables that are gone if a later test
    // set it off. Some tests, such as escapeCancelsTheRegistersDialogs(), end with an unused
    // handler in the queue even when they pass.
    void cleanup()
    {
        DialogRunner::clear();
        setListPreviewHook({});
    }

    // 房产销售收款: disabled until registered, the browse right of its program,
    // what it is handed, and disabled while its window is open.
    void receiptsButton_data()
    {
        addBackendRows("payBrowse", {{"may browse", true}, {"may not browse", false}});
    }
    void receiptsButton()
    {
        QFETCH(bool, payBrowse);
        WindowDb db(currentBackend());
        logInUser(payBrowse);
        seed();
        auto form = openRegister("一号楼", true);
        // Nothing is registered at this point, so the button must be shown but disabled.
        QToolButton *b = paneButton(form.get(), "SpeedButton7");
        QVERIFY(b->isVisible());
        QVERIFY(!b->isEnabled());
        // The form is already open when the kind is registered. Switching the mode away and back
        // gives it occasion to set its buttons again, after which the button has to be enabled.
        registerStandIn("SelectRoomIntoMneyEditForm");
        click(form.get(), "RadioButton1");
        click(form.get(), "RadioButton2");
        QVERIFY(b->isEnabled());
        bool disabledMeanwhile = false;
        QObject *rooms = nullptr, *picker = nullptr;
        TUserRights rights;
        bool opened = false;
        // Runs while the window is open, which is the one moment when the button's disabled state
        // can be read. value_or() puts an empty request in place of one that was never handed
        // over, so that case ends in a failed comparison below instead of reading an empty
        // optional.
        DialogRunner::push([&](QDialog *d) {
            opened = true;
            disabledMeanwhile = !b->isEnabled();
            const RoomWindowRequest handed = static_cast<RequestStandIn *>(d)->Room.value_or(RoomWindowRequest{});
            rooms = handed.RoomDataSet;
            picker = handed.EmployeePicker;
            rights = handed.Rights;
            return int(QDialog::Accepted);
        });
        click(form.get(), "SpeedButton7");
        // Without the browse right the handler must not run at all: the click ends in the message,
        // and no window opens.
        QCOMPARE(opened, payBrowse);
        if (payBrowse) {
            QCOMPARE(prompts().texts(), QStringList());
            QVERIFY(disabledMeanwhile);
            QCOMPARE(rooms, form->Query);
            QCOMPARE(picker, form->EmployeePicker());
            // Browse and print without add is the grant of the receipts. The register's own rights
            // include add, so this would fail if the form passed those on.
            QVERIFY(rights.Browse && rights.Print && !rights.Add);
        } else {
            // The refused click left the handler in the queue; it is dropped here since no dialog
            // is going to take it.
            DialogRunner::clear();
            QCOMPARE(prompts().texts(), QStringList{"您没有房产销售收付款资料的浏览权限"});
        }
        // Holds for both rows: after the window has closed, and after a refusal that opened none.
        QVERIFY(b->isEnabled());
    }

    // The project pane: its buttons at their places without agency data (and one
    // place more with it), the agency buttons of both panes only with agency data,
    // and the project handed over.
    void projectPane_data()
    {
        QTest::addColumn<bool>("agency");
        QTest::newRow("agency data hidden") << false;
        QTest::newRow("agency data shown") << true;
    }
    void projectPane()
    {
        QFETCH(bool, agency);
        WindowDb db(Backend::SQLite);
        logInUser(true);
        seed();
        if (agency)
            WriteIdValue(kShowAgentRoomsSetting, "是");
        registerStandIn("RoomModelEditForm");
        WindowRegistry::remove("SelectRegionFileForm");
        auto form = openRegister("房产项目", false);
        QList<int> lefts;
        // The names are in the expected order from left to right, so the list of positions checks
        // order and spacing together. Hidden buttons are skipped. The places are 129 apart: 133,
        // 262, 391, 520, and 649 for the fifth button with agency data; without it the four that
        // remain must close up and leave no gap.
        for (const char *name : {"SpeedButton13", "SpeedButton3", "SpeedButton2", "SpeedButton1", "SpeedButton5"}) {
            QToolButton *b = paneButton(form.get(), name);
            if (b->isVisible())
                lefts << b->x();
        }
        QCOMPARE(lefts, agency ? (QList<int>{133, 262, 391, 520, 649}) : (QList<int>{133, 262, 391, 520}));
        QCOMPARE(paneButton(form.get(), "SpeedButton3")->text(), QString("相关户型资料"));
        QVERIFY(paneButton(form.get(), "SpeedButton3")->isEnabled());
        QVERIFY(!paneButton(form.get(), "SpeedButton1")->isEnabled()); // region documents not registered
        // The root node 房产项目 belongs to no single project, so the click must give the message and
        // open nothing; no handler is queued for it.
        click(form.get(), "SpeedButton3");
        QCOMPARE(prompts().texts(), QStringList{"没有房产项目"});
        prompts().clear();

        // The building 001001 is selected, yet the request must name 001/东区: the form has to go up
        // from the selected node to the project above it.
        clickItem(form.get(), "KQTreeView", "一号楼");
        QString project;
        DialogRunner::push([&](QDialog *d) {
            const RoomModelRequest handed = static_cast<RequestStandIn *>(d)->Models.value_or(RoomModelRequest{});
            project = handed.ProjectRecordId + "/" + handed.ProjectName;
            return int(QDialog::Accepted);
        });
        click(form.get(), "SpeedButton3");
        QCOMPARE(project, QString("001/东区"));
        screenshot(form.get(), agency ? "EdificeForm-projectpane-agency" : "EdificeForm-projectpane");

        // The room mode swaps the panes: the project buttons disappear as a whole, while in the
        // room pane SpeedButton11 and SpeedButton12 depend on the agency setting and SpeedButton4
        // does not.
        click(form.get(), "RadioButton2");
        QVERIFY(!form->findChild<QFrame *>("PanelProjectButtons")->isVisible());
        QCOMPARE(paneButton(form.get(), "SpeedButton11")->isVisible(), agency);
        QCOMPARE(paneButton(form.get(), "SpeedButton12")->isVisible(), agency);
        QVERIFY(paneButton(form.get(), "SpeedButton4")->isVisible());
        screenshot(form.get(), agency ? "EdificeForm-roompane-agency" : "EdificeForm-roompane");
        // The contract figures stand just before the verifier, shown only with agency data.
        checkContractColumns(form.get(), agency);
    }

    // Printing the rooms without the print entry form: the list report of the
    // room grid under the region's full name.
    void printRoomsFallback()
    {
        WindowDb db(Backend::SQLite);
        logInUser(true);
        seed();
        auto form = openRegister("一号楼", true);
        QString title;
        QStringList captions;
        int rows = 0;
        // The hook receives the report in place of a preview window. It has to be set before the
        // click, and cleanup() takes it away again because it writes to this test's locals.
        setListPreviewHook([&](const ListReport &report, const RowSource &data) {
            title = report.Title;
            for (const auto &c : report.Columns)
                captions << c.caption;
            rows = data.rowCount();
        });
        // Answers the coming choice with its first entry, the room list. init() has removed the
        // print entry form, so the print button falls through to the list report.
        chooseNext(1);
        click(form.get(), "button_print");
        QCOMPARE(title, QString("东区一号楼房产资料"));
        QCOMPARE(captions.mid(0, 3), (QStringList{"状态", "房产位置", "房产地址"}));
        QVERIFY(captions.contains("建档人员"));
        // One row for the one seeded room, so the report covers the grid's rows under the selected
        // building.
        QCOMPARE(rows, 1);
        QCOMPARE(form->ActiveQuery, form->Query);
    }

    // The receipts staged for the print entry form in date order, each with the
    // balance left after it; nothing of them is written.
    void printReceipts()
    {
        WindowDb db(currentBackend());
        logInUser(true);
        seed();
        // The later receipt is added first, so the order of insertion and the order of dates
        // differ and only sorting by date can give P1 before P2. The balances run down from
        // 100000: less 30000 on 2026-01-01 leaves 70000, less 20000 on 2026-03-01 leaves 50000. In
        // insertion order the first balance would be 80000.
        registerRows::addReceipt("P2", "O1", "房款", {{"PAY_ROOM_DATE", "2026-03-01"}, {"PAY_ROOM_MONEY", 20000}});
        registerRows::addReceipt("P1", "O1", "定金", {{"PAY_ROOM_DATE", "2026-01-01"}, {"PAY_ROOM_MONEY", 30000}});
        registerStandIn(kPrintEntryFormKind);
        auto form = openRegister("一号楼", true);
        QStringList staged;
        PrintRequest handed;
        bool controlsDisabled = false;
        chooseNext(2);
        // The staged rows are read in here because the dataset is closed again once printing has
        // ended, as the last check of this test shows. That its controls are disabled is also
        // something to be seen only while the print form is open.
        DialogRunner::push([&](QDialog *d) {
            handed = static_cast<RequestStandIn *>(d)->Print.value_or(PrintRequest{});
            Dataset *pay = handed.ExportDataSet;
            controlsDisabled = pay && pay->controlsDisabled();
            for (pay->first(); pay && !pay->eof(); pay->next())
                staged << pay->fieldByName("PAY_RECORD_ID")->asString().trimmed() + ":" +
                              Decimal::fromVariant(pay->fieldByName("OWE_ROOM_MONEY")->value()).normalized().toString() + ":" +
                              pay->fieldByName("ROOM_ADD")->asString();
            return int(QDialog::Accepted);
        });
        click(form.get(), "button_print");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(staged, (QStringList{"P1:70000:东区一号楼101", "P2:50000:东区一号楼101"}));
        QCOMPARE(handed.DesignCaption, QString("设置房产销售收款资料报表(单表报表模版)"));
        QCOMPARE(handed.MasterDataSetPath, QString("M,EdificeForm.Query"));
        QCOMPARE(handed.TemplateTable, QString("SYS_PRINT_MONEY_TABLE"));
        QCOMPARE(handed.PrintIndex, QString("EditRoomPayForm"));
        QCOMPARE(handed.TemplateKind, 2);
        QCOMPARE(handed.ExportReportName, QString("东区一号楼101房产销售收款单据"));
        QCOMPARE(handed.ExportTitle.value(0).FieldName, QString("东区一号楼101"));
        QCOMPARE(handed.DetailFields.size(), 16);
        QVERIFY(controlsDisabled);
        // The staged receipts live in the dataset alone; the print table must still be empty after
        // the printout.
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_PRINT_PAY_MONEY_TABLE"), 0);
        // The dataset belongs to the form and outlives the printout, but it must be left closed.
        auto *pay = form->findChild<Dataset *>("QyPay");
        QVERIFY(pay && !pay->active());
    }
    void printReceipts_data() { addBackendRows(); }

    // Each of the register's three printouts: the choice offered in its mode and
    // every field of the request the print entry form is handed.
    void printRequests_data()
    {
        // The printout chosen in the rooms mode (-1: the choice closed); 0: the reminders mode.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("expected");
        // What chooseNext() writes down about the choice: its caption, its two entries and its
        // close button. The rows of the rooms mode begin with it. The reminders row does not,
        // which checks that no choice is offered in that mode.
        const QString rooms = "chooser 操作选择窗口: 打印房产资料|打印房产销售收款资料 (close)\n";
        // The sums can be traced to seed(): 80.00 is the room's BUILD_AREA, and the two 100,000
        // are its REAL_ROOM_MONEY and REAL_ROOM_SUM_MONEY. Columns without a sum leave an empty
        // place between the semicolons.
        QTest::newRow("room list") << 1
                                   << rooms + "key EdificeFormRoom\n"
                                              "table SYS_PRINT_ROOM_TABLE\n"
                                              "kind 1\n"
                                              "design 设置房产资料报表(单表报表模版)\n"
                                              "folder \n"
                                              "master 36 STATUS:状态:M:M:D .. EDIT_DATE:修改日期:M:M:D\n"
                                              "detail \n"
                                              "path M,EdificeForm.Query\n"
                                              "bookmark -\n"
                                              "rights ABPVF\n"
                                              "export on Query\n"
                                              "name 东区一号楼房产资料\n"
                                              "columns 36 STATUS:状态 .. EDIT_DATE:修改日期\n"
                                              "title \n"
                                              "sums ;;;;;0.00;0.00;80.00;;;100,000;0;0;100,000;0;0;0;;;;;;;;0;0;0;;0;;;;;;;\n"
                                              "serial off";
        // Here the export takes its rows from QyPay, and the fields are handed over as detail
        // fields instead of master fields. The name and title carry the room's address, since the
        // receipts belong to one room, where the room list is named after the region.
        QTest::newRow("room receipts") << 2
                                       << rooms + "key EditRoomPayForm\n"
                                                  "table SYS_PRINT_MONEY_TABLE\n"
                                                  "kind 2\n"
                                                  "design 设置房产销售收款资料报表(单表报表模版)\n"
                                                  "folder \n"
                                                  "master \n"
                                                  "detail 16 STATUS:状态:D:D .. EDIT_NAME:修改人员:D:D\n"
                                                  "path M,EdificeForm.Query\n"
                                                  "bookmark QyPay\n"
                                                  "rights ABPVF\n"
                                                  "export on QyPay\n"
                                                  "name 东区一号楼101房产销售收款单据\n"
                                                  "columns 9 STATUS:状态 .. NOTE:备注\n"
                                                  "title 东区一号楼101\n"
                                                  "sums \n"
                                                  "serial off";
        QTest::newRow("choice closed") << -1 << rooms; // nothing is printed
        // The same table and kind as the room list, but with its own key and with QyAwake as the
        // source. The rights are the same text as in the room printouts, although the reminders'
        // own grant in printRequests() has just browse and print.
        QTest::newRow("reminders") << 0
                                   << QString("key EdificeFormAwake\n"
                                              "table SYS_PRINT_ROOM_TABLE\n"
                                              "kind 1\n"
                                              "design 设置房产事务提醒资料报表(单表报表模版)\n"
                                              "folder \n"
                                              "master 13 STATUS:提醒状态:M:M .. EDIT_NAME:修改人员:M:M\n"
                                              "detail \n"
                                              "path M,EdificeForm.QyAwake\n"
                                              "bookmark -\n"
                                              "rights ABPVF\n"
                                              "export on QyAwake\n"
                                              "name 东区一号楼房产资料\n"
                                              "columns 13 STATUS:提醒状态 .. EDIT_NAME:修改人员\n"
                                              "title \n"
                                              "sums \n"
                                              "serial off");
    }
    void printRequests()
    {
        QFETCH(int, choice);
        QFETCH(QString, expected);
        WindowDb db(Backend::SQLite);
        logInUser(true);
        // Given before the register is opened, so that the reminders mode can be used in the row
        // that needs it.
        grant(kDb, "U01", 1, 11, Grant{.browse = true, .print = true}); // the reminders
        seed();
        registerRows::addReceipt("P1", "O1", "定金", {{"PAY_ROOM_DATE", "2026-01-01"}, {"PAY_ROOM_MONEY", 30000}});
        registerStandIn(kPrintEntryFormKind);
        auto form = openRegister("一号楼", choice != 0);
        if (!choice)
            click(form.get(), "RadioButton4");
        QString text;
        // The chooser takes 0 for closing, but in the data 0 already means the reminders mode. The
        // row for the closed choice therefore uses -1, which qMax() turns into 0 here. The
        // reminders row queues no answer.
        if (choice)
            chooseNext(qMax(choice, 0), text);
        // Appends to the text the choice has already begun, so the comparison also covers their
        // order. When the choice is closed the handler never runs and the text ends after the
        // chooser line; a print form opened without a request would add nothing either, and the
        // printing rows would fail.
        DialogRunner::push([&](QDialog *d) {
            if (const std::optional<PrintRequest> &r = static_cast<RequestStandIn *>(d)->Print)
                text += printRequestText(*r);
            return int(QDialog::Accepted);
        });
        click(form.get(), "button_print");
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(text, expected);
    }

    // The search dialog's pickers: the status look-up gives the name and its id;
    // a field without a picker leaves both as they were.
    void searchPickers()
    {
        WindowDb db(Backend::SQLite);
        logInUser(true);
        seed();
        auto form = openRegister("一号楼", true);
        // The status picker is driven like a user would: rows are clicked one after another until
        // the current record is 已售, then OK. Any other kind of dialog is rejected, which leaves
        // the values as they were and fails the comparison below.
        DialogRunner::push([](QDialog *d) {
            auto *f = qobject_cast<TSelectForm *>(d);
            if (!f)
                return int(QDialog::Rejected);
            showWindow(f);
            for (int row = 0; row < f->DBGrid->model()->rowCount(); ++row) {
                clickRow(f, "DBGrid", row);
                if (f->Query_Select->fieldByName("ROOM_STATUS")->asString().trimmed() == "已售")
                    break;
            }
            screenshot(f, "EdificeFindPopup-status");
            click(f, "Button_OK");
            return f->result();
        });
        QString value = "x", id = "y";
        EdificeFindPopup(form->Context(), value, id, "STATUS");
        // The seeded room has the status id SS2007000001, so SS2007000003 can have come only from
        // the picked row. Both strings start as placeholders to show that both are overwritten.
        QCOMPARE(value + "/" + id, QString("已售/SS2007000003"));
        value = "x";
        id = "y";
        // ROOM_ID has no picker, and no handler is queued: the call must return with the
        // placeholders untouched.
        EdificeFindPopup(form->Context(), value, id, "ROOM_ID");
        QCOMPARE(value + "/" + id, QString("x/y"));
        QVERIFY(form->FindFormDialog->PopupWindow);
    }

    // In the reminders mode the search runs over the reminder columns and hands its
    // condition to the reminder pane.
    void reminderSearch()
    {
        WindowDb db(Backend::SQLite);
        logInUser(true);
        seed();
        auto form = openRegister("一号楼", false);
        click(form.get(), "RadioButton4");
        // One known column and a plain statement replace whatever the reminder query held, so the
        // list of fields in the search dialog can be compared exactly.
        form->QyAwake->SetFieldsData(TFieldsDataArray{{.FieldName = "AWAKE_NAME", .Caption = "提醒内容", .DataType = "C",
                                                        .FindKind = "T"}});
        form->QyAwake->setSql({"SELECT * FROM KQ_ROOM_AWAKE_TABLE"});
        int reloads = 0;
        // Counts the reloads instead of performing them; the test needs to know that the search
        // reports to the reminder pane exactly once.
        form->OnAwakeSearch = [&] { ++reloads; };
        form->button_find->setEnabled(true);
        QString caption;
        QStringList offered;
        DialogRunner::push([&](QDialog *d) {
            caption = d->windowTitle();
            auto *box = d->findChild<QComboBox *>("ComboBox1");
            for (int i = 0; box && i < box->count(); ++i)
                offered << box->itemText(i);
            // Asks for all data, so the condition ends up empty and the strip shows its heading
            // with nothing after it.
            click(d, "AllDataButton");
            return d->result();
        });
        click(form.get(), "button_find");
        QCOMPARE(caption, QString("房产事务提醒资料查找窗口"));
        QCOMPARE(offered, QStringList{"提醒内容"});
        QCOMPARE(reloads, 1);
        QCOMPARE(form->AwakeCondition(), QString());
        QCOMPARE(form->KQ3DLabel1->Caption(), QString("查找条件："));
    }

    // 房产地址 相似 605 finds room 605: the address is searched as 房产位置 shows it.
    void addressSearchFindsRoomNumber_data() { addBackendRows(); }
    void addressSearchFindsRoomNumber()
    {
        WindowDb db(currentBackend());
        logInUser(true);
        seed();
        // Both rooms have the same HOUSE_ADD, which does not contain 605. The search can find this
        // room only if the room number is part of what it compares.
        registerRows::addBareRoom("O2", "001001", "605",
                                  {{"HOUSE_ADD", "东区一号楼"}, {"HOUSE_ORDER_ID", "001001"}, {"ROOM_STATUS_ID", "SS2007000001"}});
        auto form = openRegister("一号楼", true);
        // Two rooms before the search, so that the single result afterwards shows the condition at
        // work.
        QCOMPARE(form->Query->recordCount(), 2);
        // Fills in one condition and returns the addresses the room grid holds afterwards. The
        // entries are chosen by their text; findText() gives -1 for a missing one, which leaves
        // the box without a selection. DownButton comes before SureButton, and the result is read
        // by walking the query, which ends up past its last row.
        const auto search = [&](const QString &relation, const QString &value) {
            DialogRunner::push([&](QDialog *d) {
                d->show();
                auto *field = d->findChild<QComboBox *>("ComboBox1");
                field->setCurrentIndex(field->findText("房产地址"));
                auto *rel = d->findChild<QComboBox *>("ComboBox2");
                rel->setCurrentIndex(rel->findText(relation));
                auto *text = d->findChild<QLineEdit *>("TextEdit");
                text->setText(value);
                click(d, "DownButton");
                click(d, "SureButton");
                return d->result();
            });
            click(form.get(), "button_find");
            QStringList rooms;
            for (form->Query->first(); !form->Query->eof(); form->Query->next())
                rooms << form->Query->fieldByName("ROOM_ADD")->asString();
            return rooms;
        };
        QCOMPARE(search("相似", "605"), QStringList{"东区一号楼605"});
        screenshot(form.get(), "EdificeForm-addressSearch");
        QVERIFY(prompts().texts().isEmpty());
    }

    // The condition strip shows the search condition whole: inside the strip, wrapped onto
    // further lines when it is longer than the strip is wide.
    void findStripShowsConditionWhole_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("short") << "605";
        // Five characters forty times, 200 in all, to force the caption onto several lines.
        QTest::newRow("longer than the strip") << QString("东区一号楼").repeated(40);
    }
    void findStripShowsConditionWhole()
    {
        QFETCH(QString, value);
        WindowDb db(Backend::SQLite);
        logInUser(true);
        seed();
        auto form = openRegister("一号楼", true);
        DialogRunner::push([&](QDialog *d) {
            d->show();
            auto *field = d->findChild<QComboBox *>("ComboBox1");
            field->setCurrentIndex(field->findText("房产地址"));
            auto *rel = d->findChild<QComboBox *>("ComboBox2");
            rel->setCurrentIndex(rel->findText("相似"));
            d->findChild<QLineEdit *>("TextEdit")->setText(value);
            click(d, "DownButton");
            click(d, "SureButton");
            return d->result();
        });
        click(form.get(), "button_find");
        // Lets pending layout work finish, so the geometry read below belongs to the new caption
        // and not to the old one.
        QApplication::processEvents();
        const QString caption = form->KQ3DLabel1->Caption();
        QVERIFY2(caption.contains(value), qPrintable(caption));
        const QRect label = form->KQ3DLabel1->geometry();
        QVERIFY(form->Panel2->contentsRect().contains(label));
        // Measures the room the caption needs when wrapped at the label's present width. The
        // height of 100000 is a bound the text won't reach, so the result is the full height
        // needed. Comparing the width too catches text that can't be broken to fit.
        const QRect text = form->KQ3DLabel1->fontMetrics().boundingRect(QRect(0, 0, label.width(), 100000),
                                                                        Qt::AlignCenter | Qt::TextWordWrap, caption);
        QVERIFY2(text.width() <= label.width() && text.height() <= label.height(),
                 qPrintable(QString("%1x%2 in %3x%4").arg(text.width()).arg(text.height()).arg(label.width()).arg(label.height())));
        screenshot(form.get(), "EdificeForm-findStrip");
    }

    // Esc in a dialog the register opens is its cancel: the dialog closes and nothing follows;
    // an editor with an edit in progress stays open and its close guard says why. Text typed
    // into a field is never cleared by Esc.
    void escapeCancelsTheRegistersDialogs_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("rooms");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("field"); // typed into before Esc; '' for none
        QTest::addColumn<QStringList>("messages");
        // An empty list of messages also means that Esc must close the dialog; a message means
        // that it must stay open. The test derives the expected state from this column.
        QTest::newRow("search dialog") << "一号楼" << true << "button_find" << "TextEdit" << QStringList();
        QTest::newRow("settings choice") << "一号楼" << true << "button_cancel" << "" << QStringList();
        QTest::newRow("unit editor, editing") << "一单元" << false << "button_edit" << "DBEditName"
                                              << QStringList{"必须先按“保存”或“取消”按钮后才能关闭窗口"};
    }
    void escapeCancelsTheRegistersDialogs()
    {
        QFETCH(QString, node);
        QFETCH(bool, rooms);
        QFETCH(QString, button);
        QFETCH(QString, field);
        QFETCH(QStringList, messages);
        WindowDb db(Backend::SQLite);
        logInUser(true);
        seed();
        // The unit exists just for the editor row, but is added for all rows because the last
        // check reads its name in each of them.
        addRegion("001001001", "001001", "一单元", 1, "单元");
        auto form = openRegister(node, rooms);
        const QString caption = form->KQ3DLabel1->Caption();
        bool closed = false;
        QString typed;
        // Esc goes to the field that was typed into, or to the dialog when there is none. Whether
        // the dialog closed and what the field holds are noted before the buttons are used, since
        // those would change both. If the field is missing, `typed` stays empty and the check on
        // it fails.
        DialogRunner::push([&](QDialog *d) {
            showWindow(d);
            QWidget *target = d;
            if (!field.isEmpty()) {
                auto *edit = d->findChild<QLineEdit *>(field);
                if (!edit)
                    return int(QDialog::Rejected);
                edit->setFocus();
                QTest::keyClicks(edit, "605");
                target = edit;
            }
            QTest::keyClick(target, Qt::Key_Escape);
            closed = !d->isVisible();
            if (!field.isEmpty())
                typed = d->findChild<QLineEdit *>(field)->text();
            // A dialog still open has to be ended here. The edit is cancelled first, because the
            // close guard refuses to close while an edit is in progress.
            if (!closed)
                click(d, "button_cancel");
            if (!closed)
                click(d, "button_close");
            return d->result();
        });
        QString followed; // a window opened after the cancelled dialog
        // Queued second, so it takes a dialog that opens after the first one. It records the
        // object name, or the class name if there is none, to make the failure message useful. In
        // a passing test it stays in the queue until cleanup().
        DialogRunner::push([&](QDialog *d) {
            followed = d->objectName().isEmpty() ? QString::fromLatin1(d->metaObject()->className()) : d->objectName();
            return int(QDialog::Rejected);
        });
        click(form.get(), button);
        QVERIFY2(followed.isEmpty(), qPrintable(followed));
        QCOMPARE(closed, messages.isEmpty());
        // Compares the end of the text, as the editor's field may already hold the unit's name
        // before the typing.
        QVERIFY2(field.isEmpty() || typed.endsWith("605"), qPrintable(typed));
        QCOMPARE(form->KQ3DLabel1->Caption(), caption);
        QCOMPARE(prompts().texts(), messages);
        // The text typed into the editor must not have reached the database.
        QCOMPARE(GetSQLValueStr(kDb, "SELECT REGION_NAME FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = '001001001'"),
                 QString("一单元"));
    }

private:
    // Called at the end of projectPane() with both settings. The place is taken relative to
    // VERIFY_NAME, so columns added further to the left don't matter, but one put between these
    // six and the verifier does. The setting changes only whether the columns are visible; their
    // order is the same in both cases.
    static void checkContractColumns(TEdificeForm *form, bool agency)
    {
        Dataset *q = form->Query;
        const int verifier = q->fieldByName("VERIFY_NAME")->index();
        QStringList before;
        for (int i = verifier - 6; i < verifier; ++i)
            before << q->field(i)->fieldName();
        QCOMPARE(before, (QStringList{"CONTRACT_PRICE", "CONTRACT_RATE", "CONTRACT_SELL_MONEY", "CONTRACT_MONEY",
                                      "CONTRACT_REAL_MONEY", "CONTRACT_OUT_MONEY"}));
        for (const QString &name : before)
            QCOMPARE(q->fieldByName(name)->visible(), agency);
    }
};

// The .moc included below carries the meta-object code that Q_OBJECT needs for a class declared in
// a .cpp file.
VELMORA_TEST_MAIN(TestRegisterPanes)
#include "tst_registerpanes.moc"
