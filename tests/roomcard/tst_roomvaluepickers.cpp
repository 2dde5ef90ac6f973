// The room forms' value pickers, driven on a room form's editors: the free text
// value lists, the salesperson, the room model with its areas and the dates, each
// written into the room row and saved, on either backend.
#include "PropertyRequests.h"
#include "RoomFormFixture.h"

#include "MoneyText.h"
#include "KQGlobalUnit.h"
#include "SelectEditFormUnit.h"
#include "SelectEmployeeFormUnit.h"
#include "WindowRegistry.h"

#include <QDialog>
#include <optional>

using namespace velmora;
using namespace velmora::test;

namespace {

// Stands in for the room model chooser: the project's models in its "Query".
class ModelChooserStandIn : public QDialog,
                            public TakesRequest<RoomModelRequest>,
                            public ReportsChanges,
                            public ShowsRoomModel {
public:
    void takeRequest(const RoomModelRequest &r) override { Taken = r; }
    bool changedData() const override { return Modified; }
    std::optional<ChosenRoomModel> currentRoomModel() const override { return RoomModelOf(Query); }
    RoomModelRequest Taken;
    bool Modified = false;
    explicit ModelChooserStandIn(QWidget *owner) : QDialog(owner)
    {
        Query = new SqlQuery(this);
        Query->setObjectName("Query");
        Query->setDatabaseName(kRoomDb);
    }
    void openModels()
    {
        Query->setSql({"SELECT * FROM KQ_ROOM_MODEL_TABLE WHERE REGION_RECORD_ID = :P ORDER BY MODEL_RECORD_ID"});
        Query->setParam("P", Taken.ProjectRecordId);
        Query->open();
    }
    SqlQuery *Query;
};

void addModel(const QString &id, const QString &project, const QString &name, const QString &pub, const QString &inside,
              const QString &build)
{
    addRow("KQ_ROOM_MODEL_TABLE", {{"MODEL_RECORD_ID", id}, {"REGION_RECORD_ID", project}, {"ROOM_MODEL", name},
                                   {"PUBLIC_AREA", pub}, {"INSIDE_AREA", inside}, {"BUILD_AREA", build}});
}

// Presses Enter in the named editor.
void enterIn(QWidget *form, const QString &editor)
{
    control<QWidget>(form, editor)->setFocus(Qt::MouseFocusReason);
    press(form, Qt::Key_Return);
}

// A dialog script that counts the dialogs it was given and then runs `act`.
DialogRunner::Script counted(int &count, std::function<int(QDialog *)> act)
{
    return [&count, act](QDialog *d) {
        ++count;
        return act(d);
    };
}

// Picks a row of the value list and confirms it, as the user does.
std::function<int(QDialog *)> pickValue(int row, QString *title = nullptr)
{
    return [row, title](QDialog *d) {
        if (title)
            *title = d->windowTitle();
        showWindow(d);
        clickRow(d, "DBGrid", row);
        press(d, Qt::Key_F3);
        return d->result();
    };
}
int rejected(QDialog *) { return QDialog::Rejected; }

const QString kField3 = "KQDBComboEdit_ROOM_TEXT_FIELD3";

} // namespace

class TestRoomValuePickers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startRoomFormTest();
        G().ServerDate = "2026-12-26";
        G().CompanyName = "维尔莫拉公司";
        WindowRegistry::add(kRoomModelEditFormKind, [](QWidget *o) -> QWidget * { return new ModelChooserStandIn(o); });
    }
    void cleanup()
    {
        DialogRunner::clear();
        SetDatePickerHook(nullptr);
        WindowRegistry::remove(kRoomModelEditFormKind);
    }

    void valueLists_data() { addBackendRows(); }
    void valueLists();
    void salesperson_data() { addBackendRows(); }
    void salesperson();
    void roomModel_data() { addBackendRows(); }
    void roomModel();
    void roomModelRefusals_data() { addBackendRows(); }
    void roomModelRefusals();
    void dates_data() { addBackendRows(); }
    void dates();
};

void TestRoomValuePickers::valueLists()
{
    WindowDb db(currentBackend());
    seedProject();
    registerRows::addBareRoom("R1", kRoomBuilding, "101", {{"ROOM_TEXT_FIELD3", "手写号码"}});
    for (const QString v : {"13800000001", "13900000002"})
        addRow("KQ_ROOM_TEXT_FIELD3_TABLE", {{"ROOM_TEXT_FIELD3", v}});
    G().RoomFieldCaption.insert("ROOM_TEXT_FIELD3", "联系电话");
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    showWindow(&form);
    auto *editor = form.editor<TKQDBComboEdit>(kField3);
    int lists = 0;

    // Browsing: neither the button nor Enter opens the list; Enter moves on.
    DialogRunner::push(counted(lists, rejected));
    clickEditButton(&form, kField3);
    enterIn(&form, kField3);
    QCOMPARE(lists, 0);
    QVERIFY(form.focusWidget() != editor);
    DialogRunner::clear();

    click(&form, "button_edit");
    // The button: the list under the column's caption; the value chosen is the row's.
    QString title;
    DialogRunner::push(counted(lists, pickValue(1, &title)));
    clickEditButton(&form, kField3);
    QCOMPARE(lists, 1);
    QCOMPARE(title, QString("联系电话数据选择编辑窗口"));
    QCOMPARE(editor->text(), QString("13900000002"));

    // Enter opens the list although the editor holds text; closed, the focus and the text stay.
    DialogRunner::push(counted(lists, rejected));
    enterIn(&form, kField3);
    QCOMPARE(lists, 2);
    QCOMPARE(form.focusWidget(), editor);
    QCOMPARE(editor->text(), QString("13900000002"));
    // A choice writes the value and moves on.
    DialogRunner::push(counted(lists, pickValue(0)));
    enterIn(&form, kField3);
    QCOMPARE(lists, 3);
    QCOMPARE(editor->text(), QString("13800000001"));
    QVERIFY(form.focusWidget() != editor);

    // A column without a caption opens its list all the same.
    DialogRunner::push(counted(lists, [&title](QDialog *d) {
        title = d->windowTitle();
        return int(QDialog::Rejected);
    }));
    clickEditButton(&form, "KQDBComboEdit_ROOM_TEXT_FIELD5");
    QCOMPARE(lists, 4);
    QCOMPARE(title, QString("数据选择编辑窗口"));

    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(storedRoomValue("R1", "ROOM_TEXT_FIELD3"), QString("13800000001"));
    QCOMPARE(storedRoomValue("R1", "ROOM_TEXT_FIELD5"), QString());
}

void TestRoomValuePickers::salesperson()
{
    WindowDb db(currentBackend());
    seedProject();
    registerRows::addBareRoom("R1", kRoomBuilding, "101");
    addRow("SYS_COMPANY_TABLE", {{"COMPANY_ID", "001"}, {"PRIOR_ID", "G001"}, {"COMPANY_NAME", "销售部"}, {"ORDER_ID", 1}});
    addRow("KQ_EMPLOYEE_TABLE",
           {{"COMPANY_ID", "001"}, {"EMPLOYEE_RECORD_ID", "E001"}, {"EMPLOYEE_ID", "001"}, {"EMPLOYEE_NAME", "赵六"}});
    // The opener's shared picker, last used to choose a department.
    TSelectEmployeeForm picker;
    picker.DepartmentMode = true;
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{}, &picker);
    showWindow(&form);
    int shown = 0;
    auto chooseEmployee = [](QDialog *d) {
        showWindow(d);
        clickItem(d, "TreeView1", "销售部");
        clickRow(d, "DBGrid", 0);
        click(d, "button_Ok");
        return d->result();
    };

    DialogRunner::push(counted(shown, chooseEmployee));
    clickEditButton(&form, "KQDBComboEdit_SELL_EMPLOYEE_NAME");
    QCOMPARE(shown, 0);
    DialogRunner::clear();

    click(&form, "button_edit");
    DialogRunner::push(counted(shown, chooseEmployee));
    clickEditButton(&form, "KQDBComboEdit_SELL_EMPLOYEE_NAME");
    QCOMPARE(shown, 1);
    QVERIFY(!picker.DepartmentMode);
    QCOMPARE(prompts().texts(), QStringList());
    // Closed without a choice: the name stays.
    DialogRunner::push(counted(shown, rejected));
    clickEditButton(&form, "KQDBComboEdit_SELL_EMPLOYEE_NAME");
    QCOMPARE(shown, 2);
    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(storedRoomValue("R1", "SELL_EMPLOYEE_NAME"), QString("赵六"));
}

// The model chosen brings its areas, and the money follows them; a model saved in
// the chooser shows its name at once.
void TestRoomValuePickers::roomModel()
{
    WindowDb db(currentBackend());
    seedProject();
    addModel("M1", "001", "两房", "10", "60", "70");
    addModel("M9", "002", "别处", "1", "1", "2");
    registerRows::addBareRoom("R1", kRoomBuilding, "101", {{"MODEL_RECORD_ID", "M1"}, {"SELL_AREA", "按建筑面积"}, {"REAL_SELL_PRICE", "5000"}});
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    form.RoomModels = &rooms.models;
    form.Rights.Verify = false;
    showWindow(&form);
    auto *editor = form.editor<TKQDBComboEdit>("KQDBComboEdit_ROOM_MODEL");
    QCOMPARE(editor->text(), QString("两房"));
    QVERIFY(editor->ReadOnly());

    click(&form, "button_edit");
    QVERIFY(editor->ReadOnly());
    QString project, projectName;
    TUserRights rights;
    QStringList offered;
    int shown = 0;
    DialogRunner::push(counted(shown, [&](QDialog *d) {
        auto *chooser = static_cast<ModelChooserStandIn *>(d);
        project = chooser->Taken.ProjectRecordId;
        projectName = chooser->Taken.ProjectName;
        rights = chooser->Taken.Rights;
        // A model added in the chooser and taken.
        addModel("M2", project, "三房", "20", "80", "101");
        chooser->Modified = true;
        chooser->openModels();
        for (chooser->Query->first(); !chooser->Query->eof(); chooser->Query->next())
            offered << chooser->Query->fieldByName("ROOM_MODEL")->asString();
        chooser->Query->locate("MODEL_RECORD_ID", "M2");
        return int(QDialog::Accepted);
    }));
    clickEditButton(&form, "KQDBComboEdit_ROOM_MODEL");
    QCOMPARE(shown, 1);
    QCOMPARE(project, QString("001"));
    QCOMPARE(projectName, QString("一期"));
    QVERIFY(rights.Add && !rights.Verify);
    QCOMPARE(offered, (QStringList{"两房", "三房"}));
    QCOMPARE(editor->text(), QString("三房"));
    QCOMPARE(StrToMoney(form.editor<QLineEdit>("KQDBEdit_BUILD_AREA")->text()), Decimal(101));

    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(storedRoomValue("R1", "MODEL_RECORD_ID"), QString("M2"));
    QCOMPARE(storedRoomValue("R1", "INSIDE_AREA"), QString("80"));
    QCOMPARE(storedRoomValue("R1", "BUILD_AREA"), QString("101"));
    // The public area as the model has it: only typing it sets the building area.
    QCOMPARE(storedRoomValue("R1", "PUBLIC_AREA"), QString("20"));
    QCOMPARE(storedRoomValue("R1", "REAL_ROOM_MONEY"), QString("505000"));
    QCOMPARE(storedRoomValue("R1", "REAL_ROOM_SUM_MONEY"), QString("505000"));
}

// Browsing, no chooser installed, a cancelled chooser, and a room without a project.
void TestRoomValuePickers::roomModelRefusals()
{
    WindowDb db(currentBackend());
    seedProject();
    addModel("M1", "001", "两房", "10", "60", "70");
    registerRows::addBareRoom("R1", kRoomBuilding, "101", {{"MODEL_RECORD_ID", "M1"}});
    registerRows::addBareRoom("R2", "009001", "102"); // its region's rows are missing
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    form.RoomModels = &rooms.models;
    showWindow(&form);
    int shown = 0;
    auto renameAndCancel = [](QDialog *d) {
        runSql(kRoomDb, "UPDATE KQ_ROOM_MODEL_TABLE SET ROOM_MODEL = '大两房' WHERE MODEL_RECORD_ID = 'M1'");
        static_cast<ModelChooserStandIn *>(d)->Modified = true;
        return int(QDialog::Rejected);
    };

    DialogRunner::push(counted(shown, renameAndCancel));
    clickEditButton(&form, "KQDBComboEdit_ROOM_MODEL");
    QCOMPARE(shown, 0);
    DialogRunner::clear();

    click(&form, "button_edit");
    WindowRegistry::remove(kRoomModelEditFormKind);
    DialogRunner::push(counted(shown, renameAndCancel));
    clickEditButton(&form, "KQDBComboEdit_ROOM_MODEL");
    QCOMPARE(shown, 0);
    QCOMPARE(prompts().texts(), QStringList());
    DialogRunner::clear();

    // Cancelled after a model was changed: the model names are read again, the room stays.
    WindowRegistry::add(kRoomModelEditFormKind, [](QWidget *o) -> QWidget * { return new ModelChooserStandIn(o); });
    DialogRunner::push(counted(shown, renameAndCancel));
    clickEditButton(&form, "KQDBComboEdit_ROOM_MODEL");
    QCOMPARE(shown, 1);
    QVERIFY(rooms.models.locate("MODEL_RECORD_ID", "M1"));
    QCOMPARE(rooms.models.fieldByName("ROOM_MODEL")->asString(), QString("大两房"));
    QCOMPARE(rooms.query.fieldByName("MODEL_RECORD_ID")->asString(), QString("M1"));
    click(&form, "button_cancel");

    click(&form, "button1_next");
    QCOMPARE(rooms.query.fieldByName("ROOM_RECORD_ID")->asString(), QString("R2"));
    click(&form, "button_edit");
    DialogRunner::push(counted(shown, rejected));
    clickEditButton(&form, "KQDBComboEdit_ROOM_MODEL");
    QCOMPARE(shown, 1);
    QCOMPARE(prompts().texts(), QStringList{"必须选择一个房产项目"});
    click(&form, "button_cancel");
}

void TestRoomValuePickers::dates()
{
    WindowDb db(currentBackend());
    seedProject();
    registerRows::addBareRoom("R1", kRoomBuilding, "101", {{"SELL_DATE", QDate(2025, 5, 1)}, {"ROOM_DATE_FIELD1", QDate(2024, 1, 2)}});
    RoomDataset rooms;
    RoomTestForm form(&rooms.query, TRoomMoneySettings{});
    showWindow(&form);
    QList<QDate> starts;
    std::optional<QDate> answer;
    SetDatePickerHook([&](const QDate &start) {
        starts << start;
        return answer;
    });
    auto *date2 = form.editor<TKQDBComboEdit>("KQDBComboEdit_ROOM_DATE_FIELD2");

    // Browsing: Enter in an empty date moves on without a calendar.
    enterIn(&form, "KQDBComboEdit_ROOM_DATE_FIELD2");
    QVERIFY(starts.isEmpty());
    QVERIFY(form.focusWidget() != date2);

    click(&form, "button_edit");
    // Enter in an empty date: the calendar at the server's today; closed, the focus stays.
    answer.reset();
    enterIn(&form, "KQDBComboEdit_ROOM_DATE_FIELD2");
    QCOMPARE(starts, QList<QDate>{QDate::fromString(G().ServerDate.left(10), Qt::ISODate)}); // read again on edit
    QCOMPARE(form.focusWidget(), date2);
    QCOMPARE(date2->text(), QString());
    // A date chosen is written and Enter moves on.
    answer = QDate(2026, 3, 15);
    press(&form, Qt::Key_Return);
    QCOMPARE(starts.size(), 2);
    QCOMPARE(date2->text(), QString("2026-03-15"));
    QVERIFY(form.focusWidget() != date2);
    // Enter in a date that holds one moves on without a calendar.
    enterIn(&form, "KQDBComboEdit_SELL_DATE");
    QCOMPARE(starts.size(), 2);
    QVERIFY(form.focusWidget() != form.editor<QWidget>("KQDBComboEdit_SELL_DATE"));

    // The buttons open the calendar once, at the editor's own date.
    answer = QDate(2025, 6, 2);
    clickEditButton(&form, "KQDBComboEdit_SELL_DATE");
    QCOMPARE(starts.size(), 3);
    QCOMPARE(starts.last(), QDate(2025, 5, 1));
    answer = QDate(2026, 4, 30);
    clickEditButton(&form, "KQDBComboEdit_ROOM_DATE_FIELD2");
    QCOMPARE(starts.size(), 4);
    QCOMPARE(starts.last(), QDate(2026, 3, 15));
    answer.reset();
    clickEditButton(&form, "KQDBComboEdit_ROOM_DATE_FIELD1");
    QCOMPARE(starts.size(), 5);
    QCOMPARE(starts.last(), QDate(2024, 1, 2));

    click(&form, "button_save");
    QCOMPARE(prompts().texts(), QStringList());
    auto storedDate = [](const QString &column) {
        return storedValue(kRoomDb, "KQ_ROOM_TABLE", "ROOM_RECORD_ID = 'R1'", {}, column).toDate();
    };
    QCOMPARE(storedDate("SELL_DATE"), QDate(2025, 6, 2));
    QCOMPARE(storedDate("ROOM_DATE_FIELD2"), QDate(2026, 4, 30));
    QCOMPARE(storedDate("ROOM_DATE_FIELD1"), QDate(2024, 1, 2));
}

VELMORA_TEST_MAIN(TestRoomValuePickers)
#include "tst_roomvaluepickers.moc"
