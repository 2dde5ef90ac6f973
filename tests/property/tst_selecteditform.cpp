// The value-list dialog: every value list of the schema picked and kept through
// it, within the opener's rights, with the names in its SQL taken from the schema.
#include "DataWindowFixture.h"
#include "DbError.h"
#include "KQEditUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SelectEditFormUnit.h"
#include "TableStatements.h"

#include <QLabel>
#include <QPushButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Drives the value-list dialog through its keys and buttons and checks the outcome in the stored
// rows, the prompts and the dialog's own query. Rows are seeded with addValue, the dialog is
// opened with openDialog, and values reads the table back by its own SELECT, so a change that
// shows only in the grid does not pass. A slot ending in _data supplies the rows for the slot it
// is named after. The keys used are F5 to add, F6 to edit, F7 to delete, F8 to save, F9 to cancel
// and F3 to take the current row.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Reads the table past the dialog's query, so it shows what was really stored. Sorting makes the
// result independent of insertion order, and trimming drops padding. Both names are joined into
// the SQL unchanged, so pass only names fixed in the tests or taken from the schema.
QStringList values(const QString &table, const QString &column)
{
    QStringList out;
    QSqlQuery q = runSql(kDb, "SELECT " + column + " FROM " + table + " ORDER BY " + column);
    while (q.next())
        out << q.value(0).toString().trimmed();
    return out;
}

// Seeds a row without the dialog, so none of the dialog's own checks run on it.
void addValue(const QString &table, const QString &column, const QString &value)
{
    addRow(kDb, table, {{column, value}});
}

// The dialog as every caller prepares it: named, its query opened, shown.
std::unique_ptr<TSelectEditForm> openDialog(const QString &column, const QString &caption, const QString &table,
                                            bool mayKeep = true)
{
    auto f = std::make_unique<TSelectEditForm>();
    // The names must be set before OpenQuery, since they decide which table the query reads.
    f->SetEditTable(column, caption, table);
    // Only the add right is set here; the other rights keep their defaults.
    f->Rights.Add = mayKeep;
    f->Query->OpenQuery();
    showWindow(f.get());
    return f;
}

} // namespace

class TestSelectEditForm : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        G().CurrentUserID = "U01";
        // everyValueList expects this name in CREATE_NAME after an add and in EDIT_NAME after a
        // rename.
        G().CurrentUserName = "张三";
    }

    // The schema's value lists include every list the windows name, and no other kind of table.
    void valueListsOfTheSchema()
    {
        QStringList tables;
        for (const schema::TableDef *t : schema::valueListTables())
            tables << QLatin1String(t->name);
        // Only presence is checked, so the schema may hold further lists. The numbered text field
        // lists are sampled, not listed in full.
        for (const char *t : {"KQ_PERTAIN_ROOM_NAME_TABLE", "KQ_PERTAIN_FACILITY_NAME_TABLE", "KQ_ROOM_FORMAT_TABLE",
                              "KQ_PAY_ROOM_NAME_TABLE", "KQ_PAY_COMMISSION_NAME_TABLE", "KQ_ROOM_COMMISSION_NAME_TABLE",
                              "KQ_CHARGE_ITEM_NAME_TABLE", "KQ_ROOM_AWAKE_NAME_TABLE", "KQ_ROOM_AWAKE_RESULT_TABLE",
                              "KQ_MONEY_RATE_TABLE", "KQ_ROOM_TEXT_FIELD1_TABLE", "KQ_ROOM_TEXT_FIELD9_TABLE",
                              "KQ_EMPLOYEE_TEXT_FIELD1_TABLE", "KQ_EMPLOYEE_TEXT_FIELD12_TABLE"})
            QVERIFY2(tables.contains(QLatin1String(t)), t);
        for (const char *t : {"KQ_ROOM_STATUS_TABLE", "KQ_DECIMAL_TABLE", "SYS_USER_TABLE", "KQ_REGION_TABLE"})
            QVERIFY2(!tables.contains(QLatin1String(t)), t);
        // The value column cannot be derived from the table name: here the column lacks the ROOM_
        // part.
        QCOMPARE(QLatin1String(schema::valueListColumn(*schema::findTable("KQ_ROOM_COMMISSION_NAME_TABLE"))->name),
                 QLatin1String("COMMISSION_NAME"));
    }

    // Names that are not a value list of the schema never reach SQL.
    void namesOnlyFromTheSchema_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("table");
        QTest::newRow("unknown table") << "X" << "NO_SUCH_TABLE";
        QTest::newRow("no value list") << "FORM_NAME" << "KQ_DECIMAL_TABLE";
        // everyValueList reads EDIT_NAME from each value list, so the column does exist; a check
        // for mere existence would let this row through.
        QTest::newRow("not the value column") << "EDIT_NAME" << "KQ_ROOM_FORMAT_TABLE";
        // The text begins with a valid table name, so a check of the prefix alone would accept it.
        QTest::newRow("SQL in the table name") << "ROOM_FORMAT" << "KQ_ROOM_FORMAT_TABLE; DELETE FROM SYS_USER_TABLE";
        QTest::newRow("SQL in the column name") << "ROOM_FORMAT FROM SYS_USER_TABLE --" << "KQ_ROOM_FORMAT_TABLE";
    }
    void namesOnlyFromTheSchema()
    {
        QFETCH(QString, column);
        QFETCH(QString, table);
        TSelectEditForm f;
        QVERIFY_THROWS_EXCEPTION(DatasetError, f.SetEditTable(column, "房间结构", table));
        // After the throw the query may hold no SQL at all, but the table named by both injected
        // texts must not appear in it.
        QVERIFY(f.Query->sql().join(" ").isEmpty() || !f.Query->sql().join(" ").contains("SYS_USER"));
    }

    // On every value list: a value added, found by a search, renamed, picked with OK and deleted.
    void everyValueList_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // The rows come from the schema itself, so a value list added there is tested without a
        // change here.
        addBackendTable([](const BackendRow &row) {
            for (const schema::TableDef *t : schema::valueListTables())
                row(QLatin1String(t->name)) << QString::fromLatin1(t->name)
                                            << QString::fromLatin1(schema::valueListColumn(*t)->name);
        });
    }
    void everyValueList()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        WindowDb db(currentBackend());
        addValue(table, column, "Bb值");
        auto f = openDialog(column.toLower(), "列表", table.toLower()); // any letter case names the same list
        QCOMPARE(f->windowTitle(), QString("列表数据选择编辑窗口"));
        QCOMPARE(f->Query->recordCount(), 1);

        press(f.get(), Qt::Key_F5);
        QVERIFY(f->KQDBEdit1->isVisible());
        QCOMPARE(f->Label1->text(), QString("列表"));
        typeInto(f.get(), "KQDBEdit1", "Aa值");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(prompts().texts(), QStringList());
        // Bb值 was stored first; Aa值 leads only because values sorts.
        QCOMPARE(values(table, column), (QStringList{"Aa值", "Bb值"}));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT CREATE_NAME FROM " + table + " WHERE " + column + " = ?", {"Aa值"}).trimmed(),
                 QString("张三"));

        // The search ignores the case of Latin letters; Enter keeps the focus in the box.
        typeInto(f.get(), "KQEdit1", " bB ");
        press(f.get(), Qt::Key_Return);
        // The typed text has blanks around it and the case of both letters swapped, yet it finds
        // Bb值. Aa值 drops out, so two rows become one.
        QCOMPARE(f->Query->recordCount(), 1);
        QCOMPARE(f->Query->fieldByName(column)->asString(), QString("Bb值"));
        QCOMPARE(f->focusWidget(), static_cast<QWidget *>(f->KQEdit1));

        // Renaming writes the list row only, matched by the old value.
        press(f.get(), Qt::Key_F6);
        typeInto(f.get(), "KQDBEdit1", "Cc值");
        press(f.get(), Qt::Key_F8);
        QCOMPARE(values(table, column), (QStringList{"Aa值", "Cc值"}));
        QCOMPARE(GetSQLValueStr(kDb, "SELECT EDIT_NAME FROM " + table + " WHERE " + column + " = ?", {"Cc值"}).trimmed(),
                 QString("张三"));
        QCOMPARE(f->KQEdit1->text(), QString("Cc值")); // the box shows the current value after a post

        // Ends the search, so the row it had hidden is listed again beside the renamed one.
        click(f.get(), "button_all");
        QCOMPARE(f->Query->recordCount(), 2);
        clickRow(f.get(), "DBGrid", 1);
        // The answer has to be queued before F7, because the delete asks for confirmation while
        // the key press is still being handled.
        answerNext(true);
        press(f.get(), Qt::Key_F7);
        QCOMPARE(values(table, column), QStringList{"Aa值"});
        clickRow(f.get(), "DBGrid", 0);
        press(f.get(), Qt::Key_F3);
        QCOMPARE(f->result(), int(QDialog::Accepted));
        // The dialog hands over the picked value through its query, which must still stand on the
        // chosen row after OK.
        QCOMPARE(f->Query->fieldByName(column)->asString(), QString("Aa值"));
    }

    // Refusals: a value kept twice, picking from an empty list, closing while typing.
    void refusals_data()
    {
        addRefusalColumns();
        // The two trailing blanks do not make the value a new one: it still collides with the
        // stored 三室两厅. The message starts with the caption given to openDialog.
        QTest::newRow("duplicate") << Steps{step::press(Qt::Key_F5), step::type("KQDBEdit1", "三室两厅  "),
                                            step::press(Qt::Key_F8)}
                                   << "房间结构重复";
        // The search matches nothing, so OK has no current row to hand over.
        QTest::newRow("empty search then OK")
            << Steps{step::type("KQEdit1", "没有"), step::press(Qt::Key_Return), step::click("button_Ok")}
            << "必须选择一个记录";
        QTest::newRow("close while adding") << Steps{step::press(Qt::Key_F5), step::type("KQDBEdit1", "新的"),
                                                     step::click("button_close")}
                                            << "必须保存或取消新增、修改的数据";
    }
    void refusals()
    {
        WindowDb db(Backend::SQLite);
        addValue("KQ_ROOM_FORMAT_TABLE", "ROOM_FORMAT", "三室两厅");
        auto f = openDialog("ROOM_FORMAT", "房间结构", "KQ_ROOM_FORMAT_TABLE");
        checkRefusal(f.get());
        QVERIFY(f->isVisible());
        // Whichever step was refused, the table still holds just the seeded value.
        QCOMPARE(values("KQ_ROOM_FORMAT_TABLE", "ROOM_FORMAT"), QStringList{"三室两厅"});
        // A refused save or close can leave the new row open. F9 drops it, so that the pick below
        // starts from a query that is only browsing.
        if (f->Query->isEditing())
            press(f.get(), Qt::Key_F9);
        QVERIFY(!f->Query->isEditing());
        // A double click on a row of the list picks it.
        click(f.get(), "button_all");
        clickRow(f.get(), "DBGrid", 0);
        // visualRect gives viewport coordinates, so the double click is sent to the viewport and
        // not to the grid itself.
        QTest::mouseDClick(f->DBGrid->viewport(), Qt::LeftButton, {},
                           f->DBGrid->visualRect(f->DBGrid->model()->index(0, 0)).center());
        QCOMPARE(f->result(), int(QDialog::Accepted));
    }

    // Without the opener's add right values are only picked, never kept.
    void openerRights()
    {
        WindowDb db(Backend::SQLite);
        addValue("KQ_MONEY_RATE_TABLE", "MONEY_RATE", "5.31");
        auto f = openDialog("MONEY_RATE", "年利率", "KQ_MONEY_RATE_TABLE", false);
        // openDialog withheld only the add right, yet editing and deleting are blocked with it.
        for (QPushButton *b : {f->button_add, f->button_edit, f->button_delete})
            QVERIFY(!b->isEnabled());
        // The shortcuts are tried as well as the buttons, since a disabled button alone would not
        // prove that its key does nothing.
        press(f.get(), Qt::Key_F5);
        press(f.get(), Qt::Key_F7);
        QVERIFY(!f->Query->isEditing());
        QCOMPARE(values("KQ_MONEY_RATE_TABLE", "MONEY_RATE"), QStringList{"5.31"});
        QVERIFY(f->button_Ok->isEnabled());
        press(f.get(), Qt::Key_F3);
        QCOMPARE(f->result(), int(QDialog::Accepted));
        QCOMPARE(f->Query->fieldByName("MONEY_RATE")->asString(), QString("5.31"));
    }

    void picture()
    {
        VELMORA_SKIP_WITHOUT_PICTURES();
        WindowDb db(Backend::SQLite);
        for (const QString v : {"三室两厅", "两室一厅", "复式"})
            addValue("KQ_ROOM_FORMAT_TABLE", "ROOM_FORMAT", v);
        // Set before the dialog is built, so that its widgets are laid out with this font.
        QApplication::setFont(QFont("WenQuanYi Micro Hei", 9));
        auto f = openDialog("ROOM_FORMAT", "房间结构", "KQ_ROOM_FORMAT_TABLE");
        screenshot(f.get(), "select_edit");
        press(f.get(), Qt::Key_F5);
        typeInto(f.get(), "KQDBEdit1", "四室");
        screenshot(f.get(), "select_edit_adding");
        // Cancels the add, so 四室 is never stored.
        press(f.get(), Qt::Key_F9);
    }
};

// The test class is defined in a .cpp file, so the moc output has to be included after it.
VELMORA_TEST_MAIN(TestSelectEditForm)
#include "tst_selecteditform.moc"
