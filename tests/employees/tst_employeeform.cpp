// The employee register with its edit form and field designer, driven as a user
// does on both backends: the numbering options, the checks of the save, the move
// to another department, the delete that takes the employee's documents and
// pictures along in one transaction, and the designer's slot write that keeps the
// previous row when the new one cannot be written.
#include "DataWindowFixture.h"
#include "KQEditUnit.h"
#include "MoneyText.h"
#include "ListPreview.h"
#include "ListReport.h"
#include "RequestStandIn.h"
#include "RowSource.h"
#include "EditEmployeeFormUnit.h"
#include "EmployeeAttachmentsUnit.h"
#include "EmployeeFormUnit.h"
#include "HelpFormUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "KQTreeViewUnit.h"
#include "SelectDeptFormUnit.h"
#include "SelectEditFormUnit.h"
#include "SetEmployeeFieldFormUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Adds one node of the department tree. prior is the COMPANY_ID of the parent, and G001 as parent
// puts the node directly under the company.
void addDept(const QString &id, const QString &prior, const QString &name, int order)
{
    addRow(kDb, "SYS_COMPANY_TABLE", {{"COMPANY_ID", id}, {"PRIOR_ID", prior}, {"COMPANY_NAME", name}, {"ORDER_ID", order}});
}

// Prepares two departments, a group below the first one, the rights of user A01 and the globals of
// a signed-in system user. It writes to the database, so WindowDb has to exist already, and the
// tests call it before they open a window.
void seed(bool automaticNumbers)
{
    addDept("001", "G001", "销售部", 1);
    addDept("001001", "001", "一组", 1);
    addDept("002", "G001", "财务部", 2);
    grant(kDb, "A01", 3, 4, Grant{.add = true, .edit = true, .remove = true, .browse = true, .print = true});
    // The row is deleted before it is added, so exactly one row carries the option whether or not
    // the database came with one.
    runSql(kDb, "DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '员工编号'");
    addRow(kDb, "SYS_ID_TABLE", {{"NAME_ID", "员工编号"}, {"AUTO_ID", automaticNumbers ? "是" : "否"}});
    G().CurrentUserID = "A01";
    G().CurrentUserName = "管理员";
    G().IsSystemUser = true;
    G().CompanyName = "鑫源地产";
    // Comes back in the record ids: numbering() expects them to begin with E07 or A07.
    G().ComputerID = "07";
    G().ServerDate = "2026-12-27";
}

// Every employee gets order number 1, so under the order EMPLOYEE_ORDER_ID,EMPLOYEE_ID the number
// alone decides the place in the list: 001 stands above 002.
void addEmployee(const QString &company, const QString &recordId, const QString &number, const QString &name)
{
    addRow(kDb, "KQ_EMPLOYEE_TABLE", {{"COMPANY_ID", company}, {"EMPLOYEE_RECORD_ID", recordId}, {"EMPLOYEE_ID", number},
                                      {"EMPLOYEE_NAME", name}, {"EMPLOYEE_ORDER_ID", 1}});
}

// Writes both halves of an attachment: the list row that ties the id to the employee, and the
// content row that is tied to the list row by the id alone. Table and column names come from m, so
// the same code serves documents and pictures.
void attach(const TAttachmentMember &m, const QString &employee, const QString &id)
{
    addRow(kDb, QLatin1String(m.masterTable),
           {{"EMPLOYEE_RECORD_ID", employee}, {m.idField(), id}, {m.titleField(), "a.jpg"}, {m.orderField(), 1}});
    addRow(kDb, QLatin1String(m.detailTable), {{m.idField(), id}, {m.blobField(), QByteArray("content")}});
}

// The value is trimmed, so padding does not disturb a comparison. Many callers pass a query
// without WHERE, which is only meaningful while the table holds a single row.
QString cell(const QString &sql, const QVariantList &params = {}) { return GetSQLValueStr(kDb, sql, params).trimmed(); }

// The register on all employees, the sort order chosen as 排列序号 and the window activated.
std::unique_ptr<TEmployeeForm> openRegister()
{
    // Queued before the window exists, because the sort order is asked during the calls below and
    // the answer has to be waiting by then.
    chooseNext(1);
    auto f = std::make_unique<TEmployeeForm>();
    showWindow(f.get());
    // sendEvent() delivers the activation at once and does not depend on the window system really
    // activating the window, so the register has handled it when this function returns.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(f.get(), &activate);
    return f;
}

// The next edit form is shown, acted on and closed.
void editNext(std::function<void(TEditEmployeeForm *)> act)
{
    // Only queues the handler; the form opens later, at the click that follows. Call this before
    // that click. What act captures by reference must live until the click has returned, which
    // holds for locals of the calling test.
    DialogRunner::push([act](QDialog *d) {
        auto *f = qobject_cast<TEditEmployeeForm *>(d);
        // With any other dialog act is not run, so the values it should have collected keep their
        // initial state and the caller's comparisons show it.
        if (!f)
            return int(QDialog::Rejected);
        showWindow(f);
        act(f);
        f->hide();
        return int(QDialog::Accepted);
    });
}

} // namespace

// The usual order in a test is WindowDb, seed(), the rows it needs, openRegister(), then the
// queued answers for the dialogs and last the click that opens them. Dialogs are handled inside
// that click, so the database and the window can be checked right after it.
class TestEmployeeForm : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function and again for each data row, so no row starts
    // from the window state of the one before it.
    void init() { startWindowTest(); }

    // The option 员工编号 decides the number and the record id's letter.
    void numbering_data()
    {
        addBackendRows("automatic", {{"automatic", true}, {"typed", false}});
    }
    // Adds one employee in each of two departments. With automatic numbers the form already shows
    // 00001 and the second employee gets 00002. With typed numbers the first save is refused for
    // the empty number, A7 is then accepted, and a second A7 is refused as a duplicate.
    void numbering()
    {
        QFETCH(bool, automatic);
        WindowDb db(currentBackend());
        seed(automatic);
        auto f = openRegister();
        QCOMPARE(G().HelpContextID, kHelpEmployees);
        QVERIFY(WindowRegistry::has(QStringLiteral("EmployeeForm")));
        clickItem(f.get(), "TreeView1", "销售部");
        QCOMPARE(f->selectedDeptID(), QStringLiteral("001"));

        // Filled inside the handler and compared after the click. A QCOMPARE within the lambda
        // would only leave the lambda, and the test would run on.
        QString shownNumber;
        QString refusal;
        bool stillEditing = false;
        editNext([&](TEditEmployeeForm *e) {
            shownNumber = control<QLineEdit>(e, "KQDBEdit41")->text();
            screenshot(e, "EditEmployeeForm");
            typeInto(e, "KQDBEdit5", "李四");
            if (!automatic) {
                // Saving without a number names the number's caption and saves nothing.
                click(e, "button_save");
                refusal = prompts().last();
                // The refusal must leave the record in its edit state, because the number is typed
                // and saved again in the same form.
                stillEditing = e->EditQuery->isEditing();
                typeInto(e, "KQDBEdit41", "A7");
            }
            click(e, "button_save");
        });
        click(f.get(), "button_add");
        if (!automatic) {
            QCOMPARE(refusal, QStringLiteral("必须输入员工编号"));
            QVERIFY(stillEditing);
        }
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_TABLE"), 1);
        const QString number = cell("SELECT EMPLOYEE_ID FROM KQ_EMPLOYEE_TABLE");
        const QString recordId = cell("SELECT EMPLOYEE_RECORD_ID FROM KQ_EMPLOYEE_TABLE");
        QCOMPARE(number, automatic ? QStringLiteral("00001") : QStringLiteral("A7"));
        if (automatic)
            QCOMPARE(shownNumber, QStringLiteral("00001"));
        QVERIFY2(recordId.startsWith(automatic ? "E07" : "A07"), qPrintable(recordId));
        // One letter, the two characters of ComputerID and twelve more make 15.
        QCOMPARE(recordId.size(), 15);
        QCOMPARE(cell("SELECT COMPANY_ID FROM KQ_EMPLOYEE_TABLE"), QStringLiteral("001"));
        QCOMPARE(cell("SELECT CREATE_NAME FROM KQ_EMPLOYEE_TABLE"), QStringLiteral("管理员"));

        // The next one in another department: the automatic number counts on; a typed one must be new.
        // (The first one's record id is moved aside: both are added within one second.)
        runSql(kDb, "UPDATE KQ_EMPLOYEE_TABLE SET EMPLOYEE_RECORD_ID = 'E07000000000000'");
        clickItem(f.get(), "TreeView1", "财务部");
        editNext([&](TEditEmployeeForm *e) {
            typeInto(e, "KQDBEdit5", "王五");
            if (!automatic)
                typeInto(e, "KQDBEdit41", "A7");
            click(e, "button_save");
            refusal = prompts().last();
            // The refused duplicate is still being edited, so it is cancelled before the form
            // closes; the count below therefore stays at 1.
            if (!automatic)
                click(e, "button_cancel");
        });
        click(f.get(), "button_add");
        if (!automatic)
            QCOMPARE(refusal, QStringLiteral("员工编号重复"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_TABLE"), automatic ? 2 : 1);
        if (automatic)
            QCOMPARE(cell("SELECT EMPLOYEE_ID FROM KQ_EMPLOYEE_TABLE WHERE COMPANY_ID = '002'"), QStringLiteral("00002"));
        screenshot(f.get(), "EmployeeForm");
    }

    // A department lists its employees and those of every department below it; the company lists all.
    void departments_data()
    {
        addBackendRows();
    }
    // 甲 is in 001, 乙 in 001001 and 丙 in 002. All three are listed at first; 销售部 shows 甲 and 乙, its
    // group 一组 only 乙, and 财务部 only 丙.
    void departments()
    {
        WindowDb db(currentBackend());
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        addEmployee("001001", "A0002", "002", "乙");
        addEmployee("002", "A0003", "003", "丙");
        auto f = openRegister();
        QCOMPARE(f->Query->recordCount(), 3);
        clickItem(f.get(), "TreeView1", "销售部");
        QCOMPARE(f->Query->recordCount(), 2);
        // The current row is 甲, whose number 001 sorts before 乙's 002, so the name of the upper
        // department is expected and not the group's.
        QCOMPARE(f->Query->fieldByName("COMPANY_DEPT_NAME")->asString(), QStringLiteral("销售部"));
        clickItem(f.get(), "TreeView1", "一组");
        QCOMPARE(f->Query->recordCount(), 1);
        clickItem(f.get(), "TreeView1", "财务部");
        QCOMPARE(f->Query->recordCount(), 1);
        QCOMPARE(f->Query->fieldByName("EMPLOYEE_NAME")->asString(), QStringLiteral("丙"));
        // The clause that belongs to the answer 1 queued in openRegister(); search() answers 2 and
        // expects a different one.
        QCOMPARE(f->orderClause(), QStringLiteral(" ORDER BY EMPLOYEE_ORDER_ID,EMPLOYEE_ID"));
    }

    // Add needs a department; with only the company in the tree, both commands send the user to the departments.
    void refusals()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        // Leaves the company's own row as the only node, the state in which both commands point to
        // the department window.
        runSql(kDb, "DELETE FROM SYS_COMPANY_TABLE WHERE COMPANY_ID <> 'G001'");
        auto f = openRegister();
        click(f.get(), "button_add");
        QCOMPARE(prompts().last(),
                 QStringLiteral("必须先关闭这个窗口，然后打开“公司部门资料录入编辑”窗口输入部门名称资料"));
        click(f.get(), "button_edit");
        QCOMPARE(prompts().last(),
                 QStringLiteral("必须先在“基本数据录入编辑”菜单下打开“公司部门资料录入编辑”窗口输入部门名称资料"));
        // Added while the register stays open. The expected prompts change although nothing is
        // done to the window, so the commands have to look at the departments at the time of the
        // click. 销售部 exists now but is not selected, hence the refusal of the add.
        addDept("001", "G001", "销售部", 1);
        click(f.get(), "button_add");
        QCOMPARE(prompts().last(), QStringLiteral("必须选择一个部门名称节点"));
        click(f.get(), "button_edit");
        QCOMPARE(prompts().last(), QStringLiteral("没有员工资料"));
        click(f.get(), "Button_Picture");
        QCOMPARE(prompts().last(), QStringLiteral("没有员工记录,不能有员工图片资料"));
    }

    // Deleting takes the employee's list rows and every orphaned content row; a
    // failing statement undoes the whole delete.
    void deleteWithAttachments_data()
    {
        addBackendRows("fail", {{"all deleted", false}, {"picture delete fails", true}});
    }
    // Starts with two employees, two document rows and three document contents: X1, X2 and X9. A
    // successful delete of A0001 leaves one document and one content; a failed one leaves all the
    // counts as they were.
    void deleteWithAttachments()
    {
        QFETCH(bool, fail);
        WindowDb db(currentBackend());
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        addEmployee("002", "A0002", "002", "乙");
        attach(kEmployeeFiles, "A0001", "X1");
        attach(kEmployeePictures, "A0001", "Y1");
        attach(kEmployeeFiles, "A0002", "X2");
        // A content row without a list row. It belongs to no employee, yet the delete is expected
        // to remove it along with X1.
        addRow(kDb, "KQ_EMPLOYEE_DETAIL_FILE_TABLE", {{"FILE_RECORD_ID", "X9"}, {"FILE_SAVE_NAME", QByteArray("orphan")}});
        // Without this table the step that deletes the picture rows fails. The document rows must
        // be there afterwards all the same, which shows that the steps share one transaction.
        if (fail)
            runSql(kDb, "DROP TABLE KQ_EMPLOYEE_MASTER_PICTURE_TABLE");
        auto f = openRegister();
        // Row 0 is A0001, since both employees have order number 1 and 001 comes before 002. The
        // comparison below confirms it before anything is deleted.
        clickRow(f.get(), "DBGrid1", 0);
        QCOMPARE(f->Query->fieldByName("EMPLOYEE_RECORD_ID")->asString(), QStringLiteral("A0001"));
        if (!fail)
            screenshot(f.get(), "EmployeeFormRows");
        // The answer to the delete's question has to be queued first, because the question is
        // asked inside the click.
        answerNext(true);
        click(f.get(), "button_delete");
        const int documents = countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_MASTER_FILE_TABLE");
        const int contents = countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_DETAIL_FILE_TABLE");
        if (fail) {
            QCOMPARE(prompts().last(), QStringLiteral("该员工的图片记录删除过程发生错误"));
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_TABLE"), 2);
            QCOMPARE(documents, 2);
            QCOMPARE(contents, 3);
            // The list on screen must agree with the database after the rollback and still show
            // both employees.
            QCOMPARE(f->Query->recordCount(), 2);
        } else {
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_TABLE WHERE EMPLOYEE_RECORD_ID = 'A0001'"), 0);
            QCOMPARE(documents, 1);
            QCOMPARE(contents, 1); // X2 only: X1 and the orphan X9 are gone
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_MASTER_PICTURE_TABLE"), 0);
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_DETAIL_PICTURE_TABLE"), 0);
        }
    }

    // The edit form's pick-list button opens the column's value list even over typed
    // text, under the column's caption; the chosen value is the column's.
    void valueList()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        // The value list of a column is kept in a table named after the column. Its only row is
        // 本科, so accepting the list without moving in it yields that value.
        addRow(kDb, "KQ_EMPLOYEE_TEXT_FIELD3_TABLE", {{"EMPLOYEE_TEXT_FIELD3", "本科"}});
        auto f = openRegister();
        QString listTitle;
        editNext([&](TEditEmployeeForm *e) {
            // Differs from the list's value on purpose: the saved text then tells whether the
            // typed or the chosen one was taken.
            typeInto(e, "KQDBComboEdit_EMPLOYEE_TEXT_FIELD3", "大专");
            // Queued from inside the edit form's handler, so that it is taken by the list the form
            // opens while the form itself is still being handled.
            DialogRunner::push([&](QDialog *d) {
                showWindow(d);
                listTitle = d->windowTitle();
                d->hide();
                return int(QDialog::Accepted);
            });
            // Emits the signal directly instead of clicking, so the test does not depend on where
            // the button lies within the editor.
            emit control<TKQDBComboEdit>(e, "KQDBComboEdit_EMPLOYEE_TEXT_FIELD3")->OnButtonClick();
            click(e, "button_save");
        });
        click(f.get(), "button_edit");
        QCOMPARE(listTitle, QStringLiteral("文化水平数据选择编辑窗口"));
        QCOMPARE(cell("SELECT EMPLOYEE_TEXT_FIELD3 FROM KQ_EMPLOYEE_TABLE"), QStringLiteral("本科"));
        // An ordinary edit stamps the user's name, in contrast to the move to another department,
        // which must not.
        QCOMPARE(cell("SELECT EDIT_NAME FROM KQ_EMPLOYEE_TABLE"), QStringLiteral("管理员"));
    }

    // Enter in an empty date editor opens the calendar at the server's today; closed
    // without a date, the focus stays; a chosen date is the column's.
    void dateEnter()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        auto f = openRegister();
        QList<QDate> starts;
        // Empty means that the calendar is closed without a date. The hook reads this variable by
        // reference, so setting it between the two key presses changes the second outcome only.
        std::optional<QDate> answer;
        SetDatePickerHook([&](const QDate &start) {
            starts << start;
            return answer;
        });
        bool focusStayed = false;
        editNext([&](TEditEmployeeForm *e) {
            auto *date = control<QWidget>(e, "KQDBComboEdit_EMPLOYEE_DATE_FIELD1");
            date->setFocus(Qt::MouseFocusReason);
            // The first Enter meets an empty answer: the column stays empty and the focus has to
            // remain on this editor, so that the second Enter opens the calendar again.
            press(e, Qt::Key_Return);
            focusStayed = e->focusWidget() == date;
            answer = QDate(2026, 3, 15);
            press(e, Qt::Key_Return);
            click(e, "button_save");
        });
        // The day is taken before and after the click, so a run that passes midnight still finds
        // each start date within the two.
        const QDate before = QDate::currentDate();
        click(f.get(), "button_edit");
        const QDate after = QDate::currentDate();
        // The hook refers to locals of this test. It is removed ahead of the comparisons, because
        // a failing one returns at once and would leave it set for later tests.
        SetDatePickerHook(nullptr);
        // The edit reads the server's clock again, which on SQLite is this machine's.
        QCOMPARE(starts.size(), 2);
        for (const QDate &start : starts)
            QVERIFY2(start >= before && start <= after, qPrintable(start.toString(Qt::ISODate)));
        QVERIFY(focusStayed);
        // Only the first ten characters are compared, so a time part behind the date makes no
        // difference.
        QCOMPARE(cell("SELECT EMPLOYEE_DATE_FIELD1 FROM KQ_EMPLOYEE_TABLE").left(10), QStringLiteral("2026-03-15"));
    }

    // The documents and pictures of the current employee, in the register's attachment lists.
    void attachmentLists_data()
    {
        QTest::addColumn<bool>("pictures");
        QTest::newRow("documents") << false;
        QTest::newRow("pictures") << true;
    }
    void attachmentLists()
    {
        QFETCH(bool, pictures);
        WindowDb db(Backend::SQLite);
        seed(false);
        // The employee is in the group below 销售部, so the title has to join both department names
        // before the employee's name.
        addEmployee("001001", "A0001", "001", "甲");
        attach(pictures ? kEmployeePictures : kEmployeeFiles, "A0001", pictures ? "Y1" : "X1");
        auto f = openRegister();
        QString form, title, owner;
        // Starts at -1, so a handler that never ran cannot be taken for an empty list.
        int rows = -1;
        bool lockedMeanwhile = false;
        QPushButton *button = pictures ? f->Button_Picture : f->Button_File;
        DialogRunner::push([&](QDialog *d) {
            auto *l = qobject_cast<TSelectAttachmentForm *>(d);
            if (!l)
                return int(QDialog::Rejected);
            showWindow(l);
            form = l->objectName();
            title = l->Label1->text();
            owner = l->OwnerRecordId;
            rows = l->Query->recordCount();
            // Read while the list is open: the button has to be disabled for that time and enabled
            // again once the click has returned.
            lockedMeanwhile = !button->isEnabled();
            l->hide();
            return int(QDialog::Rejected);
        });
        click(f.get(), pictures ? "Button_Picture" : "Button_File");
        QCOMPARE(form, pictures ? QStringLiteral("SelectEmployeePictureForm") : QStringLiteral("SelectEmployeeFileForm"));
        QCOMPARE(title, QStringLiteral("销售部一组 甲"));
        QCOMPARE(owner, QStringLiteral("A0001"));
        QCOMPARE(rows, 1);
        QVERIFY(lockedMeanwhile);
        QVERIFY(button->isEnabled());
    }

    // A picture file is taken only when its bytes are a picture of the kind its name
    // says; the viewer reads it by that name.
    void pictureBytes_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("taken");
        // A real JPEG encoded in memory. Both rows are later written under the same .jpg name, so
        // the bytes alone decide the outcome.
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        samplePicture().save(&buffer, "JPG");
        QTest::newRow("a .jpg of text") << QByteArray("这不是图片\r\n") << false;
        QTest::newRow("a .jpg of a JPEG") << jpeg << true;
    }
    void pictureBytes()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, taken);
        WindowDb db(Backend::SQLite);
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("照片.jpg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to the disk before the editor opens the file by its path.
        file.close();
        // The list is used without the register here, so the owner, the caption and the right to
        // add, without which F5 could not be expected to open the editor, are set by hand before
        // it is shown.
        TSelectAttachmentForm list(nullptr, kEmployeePictures);
        list.OwnerRecordId = QStringLiteral("A0001");
        list.CaptionText = QStringLiteral("销售部 甲");
        list.Rights.Add = true;
        showWindow(&list);
        DialogRunner::push([&](QDialog *d) {
            auto *editor = static_cast<TEditAttachmentForm *>(d);
            showWindow(editor);
            // Stands in for the user in the file dialog that the title's button opens. It is
            // queued inside the editor's handler, just before the click that needs it.
            DialogRunner::push([&](QDialog *open) {
                static_cast<QFileDialog *>(open)->selectFile(path);
                return int(QDialog::Accepted);
            });
            QTest::mouseClick(editor->EditTitle->button(), Qt::LeftButton);
            press(editor, Qt::Key_F8);
            // Still editing after F8 means that the save was refused; F9 then ends the edit before
            // the editor is hidden. After a successful save the key is not sent.
            if (list.Query->isEditing())
                press(editor, Qt::Key_F9);
            editor->hide();
            return int(QDialog::Accepted);
        });
        press(&list, Qt::Key_F5);
        // The text file causes two prompts: one on the format when it is picked, and one at the
        // save, because no picture was taken over. The whole list is compared, so an additional
        // prompt fails the test too, also for the real JPEG.
        const QStringList refused{QStringLiteral("图片格式必须是: BMP 、JPG 或 JPEG 格式"),
                                  QStringLiteral("必须选择要保存的图片文件")};
        QCOMPARE(prompts().texts(), taken ? QStringList() : refused);
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM KQ_EMPLOYEE_DETAIL_PICTURE_TABLE"), taken ? 1 : 0);
        if (taken)
            QCOMPARE(cell("SELECT PICTURE_TITLE_NAME FROM KQ_EMPLOYEE_MASTER_PICTURE_TABLE"), QStringLiteral("照片.jpg"));
    }

    // Printing: until the print entry form is there, the list of the field table's
    // print columns under the report name; then the print request of the list with
    // the field table's print columns, to print and to export.
    void print()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        auto f = openRegister();
        QString title;
        QStringList captions;
        int rows = 0;
        // Copies title, captions and row count out of the report while it is being shown; report
        // and r are only references handed to the hook.
        setListPreviewHook([&](const ListReport &report, const RowSource &r) {
            title = report.Title;
            for (const auto &c : report.Columns)
                captions << c.caption;
            rows = r.rowCount();
        });
        click(f.get(), "button_print");
        // Cleared straight after the click, since the hook writes to locals of this test.
        setListPreviewHook({});
        QVERIFY2(title.endsWith(QStringLiteral("员工资料")), qPrintable(title));
        QCOMPARE(captions.mid(0, 3), (QStringList{"员工编号", "员工姓名", "任职部门"}));
        QCOMPARE(rows, 1);

        // From here on a window of the print entry kind is registered, so the same button opens it
        // instead of the list preview.
        registerRequestStandIn(kinds::PrintEntry);
        std::optional<PrintRequest> handed;
        DialogRunner::push([&](QDialog *d) {
            // The request is copied, so it can still be examined after the dialog is gone.
            handed = static_cast<RequestStandIn *>(d)->Print;
            return int(QDialog::Rejected);
        });
        click(f.get(), "button_print");
        // Taken out again before the first check, because a failing check returns from the test
        // and the registration would outlast it.
        WindowRegistry::remove(kinds::PrintEntry);
        // Must come before the lines below, which dereference the optional; it is empty if the
        // dialog was not opened.
        QVERIFY(handed);
        QCOMPARE(handed->PrintIndex, QString("EmployeeFormMaster"));
        QCOMPARE(handed->MasterDataSetPath, QString("M,EmployeeForm.Query"));
        QCOMPARE(handed->BookmarkDataSet.data(), static_cast<Dataset *>(f->Query));
        QStringList printed, exported;
        for (const TPrintFields &p : handed->MasterFields)
            printed << p.Caption;
        for (const TExcelFieldName &c : handed->ExportColumns)
            exported << c.Caption;
        QCOMPARE(printed.mid(0, 3), (QStringList{"员工编号", "员工姓名", "任职部门"}));
        // The export is expected to offer the same columns in the same order as the print.
        QCOMPARE(exported, printed);
        QVERIFY(handed->ExportEnabled && handed->ExportSerialColumn);
    }

    // Moving changes the department only, without edit stamps; its own department changes nothing.
    void move()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        auto f = openRegister();
        // Queues an accepted department choice without working the dialog: the id is put into
        // SelectedID, as if that node had been selected.
        auto pick = [](const QString &id) {
            DialogRunner::push([id](QDialog *d) {
                auto *p = qobject_cast<TSelectDeptForm *>(d);
                if (!p)
                    return int(QDialog::Rejected);
                p->SelectedID = id;
                return int(QDialog::Accepted);
            });
        };
        pick("001");
        click(f.get(), "button_check");
        // COALESCE turns a null stamp into an empty string, so a column that was never written and
        // an empty one compare alike.
        QCOMPARE(cell("SELECT COALESCE(EDIT_NAME, '') FROM KQ_EMPLOYEE_TABLE"), QString());
        pick("002");
        click(f.get(), "button_check");
        QCOMPARE(cell("SELECT COMPANY_ID FROM KQ_EMPLOYEE_TABLE"), QStringLiteral("002"));
        QCOMPARE(cell("SELECT COALESCE(EDIT_NAME, '') FROM KQ_EMPLOYEE_TABLE"), QString());
        // The move must not leave the register's query in its edit state, or the next command
        // would start from an unfinished record.
        QVERIFY(!f->Query->isEditing());
    }

    // The designer's slot write: the previous column's row out and the new one in,
    // or, when the new one cannot be written, nothing changed.
    void designerSlotWrite_data()
    {
        addBackendRows("fail", {{"written", false}, {"write fails", true}});
    }
    void designerSlotWrite()
    {
        QFETCH(bool, fail);
        WindowDb db(currentBackend());
        seed(false);
        auto f = openRegister(); // writes the default field rows
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM SYS_EMPLOYEE_FIELD_TABLE"), 14);
        // The trigger is made only after openRegister(), whose default rows it would refuse as
        // well. It blocks inserts but not deletes, so the old row can be taken out and the new one
        // not written, the case in which the old row has to come back.
        if (fail) {
            if (currentBackend() == Backend::SQLite) {
                runSql(kDb, "CREATE TRIGGER no_insert BEFORE INSERT ON SYS_EMPLOYEE_FIELD_TABLE "
                            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
            } else {
                runSql(kDb, "CREATE FUNCTION no_insert() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ "
                            "LANGUAGE plpgsql");
                runSql(kDb, "CREATE TRIGGER no_insert BEFORE INSERT ON SYS_EMPLOYEE_FIELD_TABLE "
                            "FOR EACH ROW EXECUTE FUNCTION no_insert()");
            }
        }
        TSetEmployeeFieldForm designer;
        // The designer works on the register's own field query, so the query must be set before
        // the designer is shown and f must outlive its use.
        designer.FieldSettingsQuery = f->QyFieldName;
        // Neither Accepted nor Rejected at the start, so a handler that did not run can be told
        // from a refused save.
        int result = -1;
        QString prefilled;
        DialogRunner::push([&](QDialog *d) {
            auto *s = qobject_cast<TSelectEmployeeFieldForm *>(d);
            showWindow(s);
            prefilled = s->KQEdit1->text();
            typeInto(s, "KQEdit1", "籍贯");
            choose(s, "KQComboBox1", "7字符字段");
            choose(s, "KQComboBox2", "选择输入");
            screenshot(s, "SelectEmployeeFieldForm");
            click(s, "Button_ok");
            // Read before hide(), as the outcome of Button_ok: Accepted is expected only when the
            // row was written.
            result = s->result();
            s->hide();
            return result;
        });
        showWindow(&designer);
        QCOMPARE(designer.SpeedButton(6)->text(), QStringLiteral("文化水平"));
        designer.SpeedButtonClick(6);
        QCOMPARE(prefilled, QStringLiteral("文化水平"));
        // Checked ahead of the branch, so the designer counts as modified in both data rows, even
        // when the write was refused.
        QVERIFY(designer.Modified);
        if (fail) {
            QCOMPARE(prompts().last(), QStringLiteral("设置保存错误"));
            QVERIFY(result != QDialog::Accepted);
            QCOMPARE(cell("SELECT FIELD_DISPLAY_NAME FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_ORDER = 6"),
                     QStringLiteral("文化水平"));
            QCOMPARE(designer.SpeedButton(6)->text(), QStringLiteral("文化水平"));
        } else {
            // Slot 6 changes from EMPLOYEE_TEXT_FIELD3 to EMPLOYEE_TEXT_FIELD7. The new row stands
            // at order 6, the choice 选择输入 is stored as DT, and no row of the former column is
            // left.
            QCOMPARE(result, int(QDialog::Accepted));
            QCOMPARE(cell("SELECT FIELD_NAME FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_ORDER = 6"),
                     QStringLiteral("EMPLOYEE_TEXT_FIELD7"));
            QCOMPARE(cell("SELECT FIELD_FIND_TYPE FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = 'EMPLOYEE_TEXT_FIELD7'"),
                     QStringLiteral("DT"));
            QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = 'EMPLOYEE_TEXT_FIELD3'"), 0);
            QCOMPARE(designer.SpeedButton(6)->text(), QStringLiteral("籍贯"));
            QCOMPARE(designer.findChild<QWidget *>("KQDBEdit_EMPLOYEE_TEXT_NOTE")->y(), 109);
            screenshot(&designer, "SetEmployeeFieldForm");
        }
    }

    // The search: a condition narrows the list and is named in the title line; a department
    // change keeps it; "全部数据" clears it. Each search asks the sort order again.
    void search()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        addEmployee("001001", "A0002", "002", "乙");
        addEmployee("002", "A0003", "003", "丙");
        auto f = openRegister();
        // Queues the answers for one search: first the search dialog, then the sort order. With a
        // name it sets 员工姓名 等于 that name; with an empty string it presses the button for all data.
        // Call it before the click on button_find.
        auto find = [](const QString &name) {
            DialogRunner::push([name](QDialog *d) {
                showWindow(d);
                if (name.isEmpty()) {
                    click(d, "AllDataButton");
                    return d->result();
                }
                auto *field = d->findChild<QComboBox *>("ComboBox1");
                field->setCurrentIndex(field->findText("员工姓名"));
                auto *rel = d->findChild<QComboBox *>("ComboBox2");
                rel->setCurrentIndex(rel->findText("等于"));
                d->findChild<QLineEdit *>("TextEdit")->setText(name);
                click(d, "DownButton");
                click(d, "SureButton");
                return d->result();
            });
            chooseNext(2); // the sort order, asked again
        };
        find("乙");
        click(f.get(), "button_find");
        QCOMPARE(f->Query->recordCount(), 1);
        QCOMPARE(f->Query->fieldByName("EMPLOYEE_NAME")->asString(), QStringLiteral("乙"));
        QVERIFY2(f->Label1->text().startsWith("查找条件：") && f->Label1->text().contains("乙"),
                 qPrintable(f->Label1->text()));
        // Answer 2 was given to the repeated sort question, so the clause from the opening must
        // have been replaced.
        QVERIFY(f->orderClause() != QStringLiteral(" ORDER BY EMPLOYEE_ORDER_ID,EMPLOYEE_ID"));
        clickItem(f.get(), "TreeView1", "财务部");
        // Zero rows prove that the condition is still in force: 财务部 does have an employee, 丙.
        // Going back to 销售部 finds 乙 again through the group below it.
        QCOMPARE(f->Query->recordCount(), 0); // 乙 is in 销售部's 一组
        clickItem(f.get(), "TreeView1", "销售部");
        QCOMPARE(f->Query->recordCount(), 1);
        find(QString());
        click(f.get(), "button_find");
        // Only the condition is cleared and the department stays selected, so 甲 and 乙 are listed
        // but not 丙.
        QCOMPARE(f->Query->recordCount(), 2); // every employee of 销售部 and below
        QVERIFY2(!f->Label1->text().contains("乙"), qPrintable(f->Label1->text()));
        QVERIFY(prompts().texts().isEmpty());
    }

    // After a designer change the grid is made again beneath the processing panel, which
    // goes once the list is read; restored after being minimised, the edit form is at Top 160.
    void designerChangeAndRestore()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        addEmployee("001", "A0001", "001", "甲");
        auto f = openRegister();
        // Sets the flag without changing a field and rejects the dialog. The grid is still
        // expected to be made again, so the flag decides and not the dialog's result.
        DialogRunner::push([](QDialog *d) {
            if (auto *designer = qobject_cast<TSetEmployeeFieldForm *>(d))
                designer->Modified = true;
            return int(QDialog::Rejected);
        });
        bool covered = false;
        // The panel exists only while the click is being handled, so it is observed from the
        // signal the query sends when its rows are read.
        connect(f->Query, &Dataset::rowsReset, this, [&] {
            auto *panel = f->findChild<QWidget *>("PanelShow");
            // The panel has to be visible, have the grid's exact geometry and come later among the
            // parent's children. Qt draws later siblings above earlier ones, so the last condition
            // means that the panel covers the new grid.
            const bool now = panel && panel->isVisible() && panel->geometry() == f->DBGrid1->geometry() &&
                             panel->parentWidget()->children().indexOf(panel) >
                                 panel->parentWidget()->children().indexOf(f->DBGrid1);
            if (now && !covered)
                screenshot(f.get(), "EmployeeForm-processing");
            // Kept once true, because the signal may come again after the panel has gone.
            covered = covered || now;
        });
        click(f.get(), "Button_Other");
        QVERIFY(covered);
        QVERIFY(!f->findChild<QWidget *>("PanelShow"));
        QCOMPARE(f->Query->recordCount(), 1);

        // The handler records the top when shown and after minimising and restoring, as the form
        // is closed by the time of the comparison.
        int shownTop = -1, restoredTop = -1;
        editNext([&](TEditEmployeeForm *e) {
            shownTop = e->y();
            e->showMinimized();
            e->showNormal();
            restoredTop = e->y();
        });
        click(f.get(), "button_edit");
        QCOMPARE(shownTop, 50);
        QCOMPARE(restoredTop, 160);
    }

    // Another workstation changes a slot's row after this designer opened the slot: the
    // save is refused with the stale-row message and theirs stays; opened again, it
    // saves. A change to another slot's row refuses nothing.
    void designerStaleSlot_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("item");   // the column chosen in the slot editor, "" to keep it
        QTest::addColumn<QString>("theirs"); // the column the other workstation renames
        QTest::addColumn<bool>("refused");
        // row() supplies the backend column itself, so each line adds only the four values that
        // follow it. The first three cases change the row of the opened slot; the last changes the
        // row of a different one.
        addBackendTable([](const BackendRow &row) {
            row("caption over their caption") << 6 << "" << "EMPLOYEE_TEXT_FIELD3" << true;
            row("another column over their caption") << 6 << "7字符字段" << "EMPLOYEE_TEXT_FIELD3" << true;
            row("number over their caption") << 1 << "" << "EMPLOYEE_ID" << true;
            row("their caption in another slot") << 6 << "" << "EMPLOYEE_TEXT_FIELD4" << false;
        });
    }
    // The other workstation's caption must survive in all cases. Where the save is refused, the
    // second attempt reads the changed row and has to succeed with the same input, so the refusal
    // comes from the outdated row and not from the entered values.
    void designerStaleSlot()
    {
        QFETCH(int, slot);
        QFETCH(QString, item);
        QFETCH(QString, theirs);
        QFETCH(bool, refused);
        WindowDb db(currentBackend());
        seed(false);
        auto f = openRegister();
        // A connection of its own, so the change reaches the designer as another user's change and
        // not through the query it shares with the register.
        SecondConnection other(db, "SECOND_WORKSTATION");
        TSetEmployeeFieldForm designer;
        designer.FieldSettingsQuery = f->QyFieldName;
        showWindow(&designer);
        const QString stale = QStringLiteral("数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据");
        // Queues one pass through the slot editor. With otherFirst the foreign update runs after
        // the editor has opened and before Button_ok is clicked; made any earlier, it would
        // already be part of what the editor read.
        auto answer = [&](bool otherFirst) {
            DialogRunner::push([&, otherFirst](QDialog *d) {
                auto *s = qobject_cast<TSelectEmployeeFieldForm *>(d);
                showWindow(s);
                if (otherFirst)
                    runSql(other.name(), "UPDATE SYS_EMPLOYEE_FIELD_TABLE SET FIELD_DISPLAY_NAME = '乙改的' WHERE FIELD_NAME = ?",
                           {theirs});
                typeInto(s, "KQEdit1", "甲改的");
                if (!item.isEmpty())
                    choose(s, "KQComboBox1", item);
                click(s, "Button_ok");
                const int r = s->result();
                s->hide();
                return r;
            });
        };
        answer(true);
        designer.SpeedButtonClick(slot);
        const QString caption =
            cell(QStringLiteral("SELECT FIELD_DISPLAY_NAME FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = '%1'").arg(theirs));
        QCOMPARE(caption, QStringLiteral("乙改的"));
        if (!refused) {
            QCOMPARE(prompts().texts(), QStringList());
            QCOMPARE(designer.SpeedButton(slot)->text(), QStringLiteral("甲改的"));
            return;
        }
        QCOMPARE(prompts().texts(), QStringList{stale});
        QVERIFY(designer.SpeedButton(slot)->text() != QStringLiteral("甲改的"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_DISPLAY_NAME = '甲改的'"), 0);
        // Emptied so that the comparison after the second attempt sees only prompts of that
        // attempt.
        prompts().clear();
        answer(false);
        designer.SpeedButtonClick(slot);
        QCOMPARE(prompts().texts(), QStringList());
        QCOMPARE(designer.SpeedButton(slot)->text(), QStringLiteral("甲改的"));
    }

    // The designer's refusals: key slots cannot be cleared, a column stands in one slot only.
    void designerRefusals()
    {
        WindowDb db(Backend::SQLite);
        seed(false);
        auto f = openRegister();
        // Queues one attempt in the slot editor. An empty caption is typed as such, while an empty
        // item leaves the column choice as the editor shows it.
        auto answer = [](const QString &caption, const QString &item) {
            DialogRunner::push([caption, item](QDialog *d) {
                auto *s = qobject_cast<TSelectEmployeeFieldForm *>(d);
                showWindow(s);
                typeInto(s, "KQEdit1", caption);
                if (!item.isEmpty())
                    choose(s, "KQComboBox1", item);
                click(s, "Button_ok");
                const int r = s->result();
                s->hide();
                return r;
            });
        };
        TSetEmployeeFieldForm designer;
        designer.FieldSettingsQuery = f->QyFieldName;
        showWindow(&designer);
        answer(QString(), QString());
        designer.SpeedButtonClick(1);
        QCOMPARE(prompts().last(), QStringLiteral("该字段是关键字段,必须输入字段名称"));
        // The caption is new but the column 1字符字段 already stands in the slot captioned 性别, which
        // the prompt has to name.
        answer("性别二", "1字符字段");
        designer.SpeedButtonClick(8);
        QVERIFY(prompts().last().startsWith(QStringLiteral("该字段已被定义为：性别")));
        answer("编号", "编号字段");
        designer.SpeedButtonClick(4);
        QCOMPARE(prompts().last(), QStringLiteral("第一个字段才能是\"编号字段\""));
        // The default rows already use the caption 身份证号 in slot 5, so slot 7 may not take it a
        // second time.
        answer("身份证号", "6字符字段");
        designer.SpeedButtonClick(7);
        QCOMPARE(prompts().last(), QStringLiteral("字段名称重复"));
        // A slot never set passes over no column of its own.
        answer("身份证号", "7字符字段");
        designer.SpeedButtonClick(13);
        QCOMPARE(prompts().last(), QStringLiteral("字段名称重复"));
        QCOMPARE(countRows(kDb, "SELECT COUNT(*) FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = 'EMPLOYEE_TEXT_FIELD7'"), 0);
        // The number's caption changes and its row keeps its order.
        answer("工号", QString());
        designer.SpeedButtonClick(1);
        QCOMPARE(cell("SELECT FIELD_DISPLAY_NAME FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = 'EMPLOYEE_ID'"),
                 QStringLiteral("工号"));
        QCOMPARE(cell("SELECT FIELD_ORDER FROM SYS_EMPLOYEE_FIELD_TABLE WHERE FIELD_NAME = 'EMPLOYEE_ID'"), QStringLiteral("0"));
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file; its
// generated code needs the full class definition above it.
VELMORA_TEST_MAIN(TestEmployeeForm)
#include "tst_employeeform.moc"
