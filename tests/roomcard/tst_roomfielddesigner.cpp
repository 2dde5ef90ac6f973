// The slot editor and the room field designer, driven through their controls.
#include "PropertyRequests.h"
#include "DataWindowFixture.h"
#include "Database.h"
#include "EdificeFormUnit.h"
#include "RoomFieldSettings.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "Prompt.h"
#include "SelectRoomFieldFormUnit.h"
#include "SetRoomFieldFormUnit.h"
#include "SqlQuery.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QDir>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

// Exercises the settings table behind the room fields at two levels: the slot editor opened alone,
// and the designer that opens it from a button. Tests open a WindowDb, seed rows, and only then
// build a form, because the forms work from what they read at opening. Steps then drive the
// controls by name, and the outcome is read from three places: the recorded prompts, the dialog's
// result, and the rows as table() prints them. Rows are compared as whole text lines, so a change
// in one column breaks the match.
const QString kDb = QString::fromLatin1(kMainDatabaseName);

// Stores one slot row, with defaults that differ from what the editor writes: an empty sort flag
// and, for most columns used here, other widths. A seeded ROOM_ID reads "0 10" for its widths,
// while a saved one reads "50 20", so a test can tell an untouched row from a rewritten one.
void addRow(const QString &name, const QString &caption, const QString &type, const QString &findType, int order,
            int width = 0, int displayWidth = 10, const QString &sort = {})
{
    registerRows::addRoomField(name, caption, type, findType, order,
                               {{"FIELD_WIDTH", width}, {"FIELD_DISPLAY_WIDTH", displayWidth}, {"FIELD_ORDER_TYPE", sort}});
}

// A few slots: the room number, an area, the client and the note.
void addSomeRows()
{
    // These captions and columns are what the refusal cases collide with, and slots 6, 7 and 8
    // stay free for cases that need an unset slot. Slots 1 and 33 are the two the editor will not
    // let a user empty.
    addRow("ROOM_ID", "房号", "String", "T", 1);
    addRow("BUILD_AREA", "建筑面积", "Float", "T", 5);
    addRow("CLIENT_NAME", "客户名称", "String", "T", 17);
    addRow("ROOM_TEXT_NOTE", "备注", "String", "T", 33);
}

// Seeds from the program's own defaults instead of a copy kept here. A field that is not sortable
// gets an empty flag, not the "否" the editor writes on a save.
void addDefaultRows()
{
    for (const RoomFieldDefault &d : RoomFieldDefaults())
        addRow(d.name, d.caption, d.type, d.findType, d.order, d.width, d.displayWidth,
               d.sortable ? QStringLiteral("是") : QString());
}

// Every row as "NAME caption findtype order sort widths", sorted.
QStringList table()
{
    // An empty column still takes its place in the joined text, so a seeded row shows two blanks
    // where the sort flag would be: "CLIENT_NAME 客户名称 T 17  0 10". Expected texts must keep that
    // double blank. After a save the flag is "是" or "否" and the gap is gone.
    QStringList rows;
    const auto q = OpenSQLQuery(kDb, "SELECT FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_FIND_TYPE, FIELD_ORDER, "
                                     "FIELD_ORDER_TYPE, FIELD_WIDTH, FIELD_DISPLAY_WIDTH FROM SYS_ROOM_FIELD_TABLE "
                                     "ORDER BY FIELD_NAME");
    while (q->next()) {
        QStringList r;
        for (int i = 0; i < 7; ++i)
            r << q->value(i).toString();
        rows << r.join(' ');
    }
    return rows;
}

// The settings query as the register hands it over.
struct SettingsQuery : SqlQuery {
    SettingsQuery()
    {
        // Database and text must be set before open(), which runs here so that the form receives a
        // query already holding rows.
        setDatabaseName(kDb);
        setSqlText("SELECT  *  FROM  SYS_ROOM_FIELD_TABLE ORDER BY FIELD_ORDER");
        open();
    }
};

// The designer shown on the stored rows.
struct Designer {
    // Declared before the form so that it is destroyed after it; the form keeps a pointer to this
    // query.
    SettingsQuery q;
    TSetRoomFieldForm f;
    Designer()
    {
        // The query is handed over before the window is shown, since showing is when the form
        // needs rows to draw from.
        f.FieldSettingsQuery = &q;
        showWindow(&f);
    }
};

// The slot's row as the designer reads it.
TSlotRowAsRead slotRow(int slot, const QString &db = kDb)
{
    // Slots 1 and 33 pass the column they are tied to along with the slot number; the others pass
    // an empty name.
    return ReadSlotRow(db, "SYS_ROOM_FIELD_TABLE", slot, slot == 1 ? "ROOM_ID" : slot == 33 ? "ROOM_TEXT_NOTE" : "");
}

// The slot editor opened as the designer opens it on a stored slot.
struct SlotEditor {
    TSelectRoomFieldForm f;
    SlotEditor(int slot, const QString &name = {}, const QString &caption = {}, const QString &findType = {})
    {
        // The stored row is captured here, at opening. Anything written to the table afterwards
        // makes this copy out of date, which is what the two-workstation test relies on. The name
        // and caption come from the caller and are not taken from the captured row, so the two
        // have to agree.
        f.SlotAsRead = slotRow(slot);
        f.FieldName = name;
        f.FieldDisplayName = caption;
        f.FieldFindType = findType;
        f.FieldOrder = QString::number(slot);
        showWindow(&f);
    }
};

// Makes every insert into the settings table fail, as a write refused by the server.
void failInserts(Backend b)
{
    // SQLite can hold the refusal in the trigger body itself. ABORT undoes the failing statement
    // but leaves the surrounding transaction open, so undoing an earlier delete remains the
    // program's task.
    if (b == Backend::SQLite) {
        QVERIFY(ExecSQL(kDb, "CREATE TRIGGER NO_FIELD_INSERT BEFORE INSERT ON SYS_ROOM_FIELD_TABLE "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        // PostgreSQL triggers call a function, so the function has to exist before the trigger is
        // created. The $$ quoting lets the body contain 'refused' without doubled quotes.
        QVERIFY(ExecSQL(kDb, "CREATE FUNCTION NO_FIELD_INSERT() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                             "'refused'; END $$ LANGUAGE plpgsql"));
        QVERIFY(ExecSQL(kDb, "CREATE TRIGGER NO_FIELD_INSERT BEFORE INSERT ON SYS_ROOM_FIELD_TABLE "
                             "FOR EACH ROW EXECUTE FUNCTION NO_FIELD_INSERT()"));
    }
}

} // namespace

// Qt Test pairs each test with the slot of the same name ending in _data. Where that slot only
// calls addBackendRows(), the test runs once per backend row and asks currentBackend() which one
// it is on; the larger tables carry the backend as their first column instead.
class TestRoomFieldDesigner : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init() before each data row, not once per test function, so one row's window
    // state is not carried into the next.
    void init() { startWindowTest(); }

    void catalogue();
    void refusals_data();
    void refusals();
    void writes_data();
    void writes();
    void escapeConfirms_data() { addBackendRows(); }
    void escapeConfirms();
    void failedWrite_data() { addBackendRows(); }
    void failedWrite();
    void designerPreview_data() { addBackendRows(); }
    void designerPreview();
    void designerCancelled_data() { addBackendRows(); }
    void designerCancelled();
    void designerSlotWrite_data() { addBackendRows(); }
    void designerSlotWrite();
    void twoWorkstations_data();
    void twoWorkstations();
};

void TestRoomFieldDesigner::catalogue()
{
    // A column added to or removed from the catalogue must be matched here.
    QCOMPARE(RoomFieldCatalogue().size(), 34);
    // The starting value "keep" reveals whether a failed lookup touches its output: an unknown
    // column must return false and leave the find type alone.
    QString type, width, displayWidth, findType = "keep";
    QVERIFY(!GetRoomFieldDefaults("NO_SUCH", type, width, displayWidth, findType));
    QCOMPARE(findType, QString("keep"));
    QVERIFY(GetRoomFieldDefaults("ROOM_TEXT_FIELD8", type, width, displayWidth, findType));
    QCOMPARE(QStringList({type, width, displayWidth, findType}), QStringList({"String", "160", "80", "T"}));
    QCOMPARE(RoomFieldNameOfCaption("2数据字段"), QString("ROOM_NUMBER_FIELD2"));
    // The caption lookup is exact. A leading blank is enough to miss, and a miss gives an empty
    // name, not an error.
    QCOMPARE(RoomFieldNameOfCaption(" 房号字段"), QString());
}

// Each refusal leaves the dialog open and the table as it was.
void TestRoomFieldDesigner::refusals_data()
{
    // Values are streamed in the order the columns are added, so the slot, field and caption must
    // come before the steps and message that addRefusalColumns() makes room for. The small row
    // helper streams the first three, which leaves each case to add only its steps and message.
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    addRefusalColumns();
    addBackendTable([](const BackendRow &backendRow) {
        auto row = [&](const char *tag, int slot, const QString &field, const QString &caption) -> QTestData & {
            return backendRow(tag) << slot << field << caption;
        };
        // The caption "房号二" is unused on purpose, so the duplicate-caption check cannot be what
        // stops this save.
        row("room number outside slot 1", 6, "", "")
            << Steps{step::type("KQEdit1", "房号二"), step::choose("KQComboBox1", "房号字段"), step::click("Button_ok")}
            << "第一个字段才能是\"房号字段\"";
        // "客户名称" belongs to slot 17 while the chosen column is free, so only the caption is at
        // fault.
        row("caption already used", 6, "", "")
            << Steps{step::type("KQEdit1", "客户名称"), step::choose("KQComboBox1", "1字符字段"), step::click("Button_ok")}
            << "字段名称重复";
        // A slot never set has no column at all (a NULL one, as the designer reads it).
        row("caption already used, slot never set", 7, QString(), QString())
            << Steps{step::type("KQEdit1", "客户名称"), step::choose("KQComboBox1", "2字符字段"), step::click("Button_ok")}
            << "字段名称重复";
        // The reverse of the duplicate caption: "客户" is new, but its column is held by slot 17.
        // The message has to name the holder's stored caption, "客户名称", not the one just typed.
        row("column bound elsewhere", 6, "", "")
            << Steps{step::type("KQEdit1", "客户"), step::choose("KQComboBox1", "客户名称字段"), step::click("Button_ok")}
            << "该字段已被定义为：客户名称\r\n不能重复定义";
        // An empty caption normally means clearing the slot, as the write cases show for slot 5.
        // Slots 1 and 33 refuse it.
        row("emptying the key slot", 1, "ROOM_ID", "房号")
            << Steps{step::type("KQEdit1", ""), step::click("Button_ok")} << "该字段是关键字段,必须输入字段名称";
        row("emptying the note slot", 33, "ROOM_TEXT_NOTE", "备注")
            << Steps{step::type("KQEdit1", ""), step::click("Button_ok")} << "该字段是关键字段,必须输入字段名称";
        // The caption alone is valid; the column combo is left untouched.
        row("no column chosen", 6, "", "")
            << Steps{step::type("KQEdit1", "新字段"), step::click("Button_ok")} << "必须选择一个字段";
        // The combo accepts free text, so a text that matches no catalogue caption gets its own
        // message, different from the one for no choice.
        row("typed text is no column", 6, "", "")
            << Steps{step::type("KQEdit1", "新字段"), step::type("KQComboBox1", "某字段"), step::click("Button_ok")}
            << "字段类别错误";
    });
}

void TestRoomFieldDesigner::refusals()
{
    QFETCH(int, backend);
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    // The braces matter: with parentheses, WindowDb db(Backend(backend)) would declare a function
    // and open no database.
    WindowDb db{Backend(backend)};
    addSomeRows();
    const QStringList before = table();
    SlotEditor e(slot, field, caption, "T");
    // The steps and the expected message are not passed in; checkRefusal() takes them from the
    // current data row.
    checkRefusal(&e.f);
    QVERIFY(e.f.isVisible());
    QCOMPARE(table(), before);
    // A refusal must not leak the user's choice into the fields the caller reads back.
    QCOMPARE(e.f.FieldName, field);
}

// A confirmed slot: the rows afterwards and the fields handed back.
void TestRoomFieldDesigner::writes_data()
{
    // An empty rowAfter or goneRow means that check is skipped for the case.
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QString>("rowAfter");   // the slot's row, "" when emptied
    QTest::addColumn<QString>("goneRow");    // a column whose row must be gone
    QTest::addColumn<QString>("returned");   // FieldDisplayName after OK
    addBackendTable([](const BackendRow &backendRow) {
        auto row = [&](const char *tag, int slot, const QString &field, const QString &caption) -> QTestData & {
            return backendRow(tag) << slot << field << caption;
        };
        // Three results come from different places: "选择输入" is stored as DT, the ticked box as "是",
        // and the widths 50 and 20 are not typed at all but come with the column.
        row("new text column as a pick list", 6, "", "")
            << Steps{step::type("KQEdit1", "合同编号"), step::choose("KQComboBox1", "1字符字段"),
                     step::choose("KQComboBox2", "选择输入"), step::click("CheckBox1"), step::click("Button_ok")}
            << "ROOM_TEXT_FIELD1 合同编号 DT 6 是 50 20" << "" << "合同编号";
        // Changing the column replaces one row by another: INSIDE_AREA takes over caption, find
        // type and slot, and BUILD_AREA's row must go, or two rows would claim slot 5.
        row("another column in the slot", 5, "BUILD_AREA", "建筑面积")
            << Steps{step::choose("KQComboBox1", "套内面积字段"), step::click("Button_ok")}
            << "INSIDE_AREA 建筑面积 T 5 否 0 10" << "BUILD_AREA" << "建筑面积";
        // The row was seeded with widths 0 and 10. Saving only a new caption still turns them into
        // 50 and 20.
        row("caption changed in place, widths from the catalogue", 1, "ROOM_ID", "房号")
            << Steps{step::type("KQEdit1", "房间号"), step::click("Button_ok")} << "ROOM_ID 房间号 T 1 否 50 20" << ""
            << "房间号";
        // The editor is opened with find type T and the steps never pick another, yet ES is
        // stored.
        row("room model always ES", 6, "", "")
            << Steps{step::type("KQEdit1", "户型"), step::choose("KQComboBox1", "户型字段"), step::click("Button_ok")}
            << "ROOM_MODEL 户型 ES 6 否 30 20" << "" << "户型";
        // Emptying deletes the row, but the caller gets back the placeholder "未定义", which is also
        // what the designer shows on an unset slot.
        row("slot emptied", 5, "BUILD_AREA", "建筑面积")
            << Steps{step::type("KQEdit1", ""), step::click("Button_ok")} << "" << "BUILD_AREA" << "未定义";
    });
}

void TestRoomFieldDesigner::writes()
{
    QFETCH(int, backend);
    QFETCH(int, slot);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(Steps, steps);
    QFETCH(QString, rowAfter);
    QFETCH(QString, goneRow);
    QFETCH(QString, returned);
    WindowDb db{Backend(backend)};
    addSomeRows();
    SlotEditor e(slot, field, caption, "T");
    run(&e.f, steps);
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(e.f.result(), int(QDialog::Accepted));
    QCOMPARE(e.f.FieldDisplayName, returned);
    const QStringList rows = table();
    if (!rowAfter.isEmpty())
        QVERIFY2(rows.contains(rowAfter), qPrintable(rows.join('|')));
    // The blank after the name makes this a match on the whole column name; without it a longer
    // name with the same beginning would count as well.
    if (!goneRow.isEmpty())
        for (const QString &r : rows)
            QVERIFY(!r.startsWith(goneRow + ' '));
}

// Escape is the dialog's OK: it runs the checks and the write.
void TestRoomFieldDesigner::escapeConfirms()
{
    WindowDb db(currentBackend());
    addSomeRows();
    SlotEditor e(5, "BUILD_AREA", "建筑面积", "T");
    typeInto(&e.f, "KQEdit1", "面积");
    // A plain QDialog would reject on Escape and the new caption would be lost, so both the
    // Accepted result and the stored row are checked.
    press(&e.f, Qt::Key_Escape);
    QVERIFY(!e.f.isVisible());
    QCOMPARE(e.f.result(), int(QDialog::Accepted));
    QVERIFY(table().contains("BUILD_AREA 面积 T 5 否 0 10"));
}

// A write the server refuses after the old row was deleted leaves the row as it was.
void TestRoomFieldDesigner::failedWrite()
{
    WindowDb db(currentBackend());
    addSomeRows();
    // The trigger goes in after seeding, because the seed rows are inserts too and would be
    // refused.
    failInserts(currentBackend());
    const QStringList before = table();
    SlotEditor e(5, "BUILD_AREA", "建筑面积", "T");
    // Choosing another column makes the save delete BUILD_AREA and insert INSIDE_AREA. Only the
    // insert is blocked, so an unchanged table proves the delete was undone with it.
    choose(&e.f, "KQComboBox1", "套内面积字段");
    click(&e.f, "Button_ok");
    QCOMPARE(prompts().texts(), QStringList{"设置保存错误"});
    QVERIFY(e.f.isVisible());
    QCOMPARE(table(), before);
    QCOMPARE(e.f.FieldName, QString("BUILD_AREA"));
}

// The designer on the default rows: every column in its slot, captions on the buttons.
void TestRoomFieldDesigner::designerPreview()
{
    WindowDb db(currentBackend());
    addDefaultRows();
    // Declared before the window so that it outlives it.
    SettingsQuery q;
    std::unique_ptr<QWidget> w(WindowRegistry::create("SetRoomFieldForm", nullptr));
    QVERIFY(w);
    // Goes the way the program does: the window is made by its registered name and receives its
    // query through the request interface, before it is shown.
    auto *taker = dynamic_cast<TakesRequest<RoomFieldSettingsRequest> *>(w.get());
    QVERIFY(taker);
    taker->takeRequest({.FieldSettingsQuery = &q});
    showWindow(w.get());
    auto *f = qobject_cast<TSetRoomFieldForm *>(w.get());
    QCOMPARE(f->SpeedButton(1)->text(), QString("房号"));
    QCOMPARE(f->SpeedButton(7)->text(), QString("销售单价"));
    // No default row is placed in slot 22, so its button shows the placeholder.
    QCOMPARE(f->SpeedButton(22)->text(), QString("未定义"));
    QCOMPARE(f->SpeedButton(33)->text(), QString("备注"));
    auto geometryOf = [f](const char *name) { return f->Panel3->findChild<QWidget *>(name)->geometry(); };
    // The expected places fit a grid of four columns, 211 apart from 75, with rows 20 apart from
    // 10. Slot 8 is then at 708, 30. Slot 33 starts the ninth row, at 10 + 8 * 20 = 170, and the
    // note runs from 75 to the fourth column's right edge: 708 + 135 - 75 = 768.
    QCOMPARE(geometryOf("KQDBEdit_ROOM_ID"), QRect(75, 10, 135, 20));
    QCOMPARE(geometryOf("KQDBComboEdit_ROOM_MODEL"), QRect(286, 10, 135, 20));
    QCOMPARE(geometryOf("KQDBComboEdit_SELL_AREA"), QRect(286, 30, 135, 20));
    QCOMPARE(geometryOf("KQDBEdit_TEXT_FIELD9"), QRect(75, 110, 135, 20));
    QCOMPARE(geometryOf("KQDBComboEdit_SELL_EMPLOYEE_NAME"), QRect(708, 130, 135, 20));
    QCOMPARE(geometryOf("KQDBEdit_TEXT_NOTE"), QRect(75, 170, 768, 20));
    QVERIFY(geometryOf("KQDBComboEdit_TEXT_FIELD1").top() >= 229); // parked or never placed: out of sight
    screenshot(w.get(), "SetRoomFieldForm-default");
}

// Closing the designer after a cancelled slot editor reports no change.
void TestRoomFieldDesigner::designerCancelled()
{
    WindowDb db(currentBackend());
    addSomeRows();
    const QStringList before = table();
    Designer d;
    TSetRoomFieldForm &f = d.f;
    QString shown;
    // The answer is queued before the button is clicked, because the click opens a modal dialog
    // and does not return until it is closed. The caption is copied out and compared afterwards:
    // QCOMPARE returns without a value on failure, which a lambda returning int cannot do.
    DialogRunner::push([&shown](QDialog *d) {
        showWindow(d);
        shown = d->findChild<TKQEdit *>("KQEdit1")->text();
        click(d, "Button_Close");
        return d->result();
    });
    f.SpeedButton(5)->click();
    QCOMPARE(shown, QString("建筑面积"));
    QVERIFY(!f.Modified);
    QCOMPARE(f.SpeedButton(5)->text(), QString("建筑面积"));
    click(&f, "Button_Close");
    // Reads the flag by name through Qt's property system, so it must be exposed as a property and
    // not only as a member.
    QVERIFY(!f.property("Modified").toBool());
    QCOMPARE(table(), before);
}

// A confirmed slot: written, reported, its button and preview editor follow.
void TestRoomFieldDesigner::designerSlotWrite()
{
    WindowDb db(currentBackend());
    addSomeRows();
    Designer d;
    TSetRoomFieldForm &f = d.f;
    DialogRunner::push([](QDialog *d) {
        showWindow(d);
        // Slot 8 has no stored row, so this goes from an empty slot to a new row in one
        // confirmation.
        run(d, {step::type("KQEdit1", "电话"), step::choose("KQComboBox1", "3字符字段"),
                step::choose("KQComboBox2", "选择输入"), step::click("Button_ok")});
        return d->result();
    });
    f.SpeedButton(8)->click();
    QCOMPARE(prompts().texts(), QStringList());
    QVERIFY(f.Modified);
    QCOMPARE(f.SpeedButton(8)->text(), QString("电话"));
    // The preview has to place an editor that was not in use before; with find type DT it is the
    // ComboEdit that appears, in slot 8's cell.
    QCOMPARE(f.Panel3->findChild<QWidget *>("KQDBComboEdit_TEXT_FIELD3")->geometry(), QRect(708, 30, 135, 20));
    QCOMPARE(f.SpeedButton(5)->text(), QString("建筑面积")); // the rest of the preview stays
    QVERIFY(table().contains("ROOM_TEXT_FIELD3 电话 DT 8 否 50 20"));
}

// Two workstations on the settings: this one opened a slot, then the other wrote its
// own change. A save over a row the other changed since is refused with the
// stale-row message, writes nothing and keeps the dialog open; the other's work
// stays, and the slot opened again saves. A change elsewhere refuses nothing.
void TestRoomFieldDesigner::twoWorkstations_data()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("slot");
    QTest::addColumn<Steps>("steps");        // this workstation's change in the slot editor
    QTest::addColumn<QString>("theirs");     // the other's statement, on its own connection
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("kept");       // a row the other wrote, kept as it is
    addBackendTable([](const BackendRow &row) {
        // Shared by the cases where the other side renames slot 5. The kept rows still show the
        // seeded double blank and "0 10", proof that this workstation's save never rewrote them.
        const QString caption = "UPDATE SYS_ROOM_FIELD_TABLE SET FIELD_DISPLAY_NAME = '面积乙' WHERE FIELD_NAME = 'BUILD_AREA'";
        row("caption over their caption") << 5 << Steps{step::type("KQEdit1", "面积甲"), step::click("Button_ok")}
                                          << caption << true << "BUILD_AREA 面积乙 T 5  0 10";
        row("sort flag over their caption") << 5 << Steps{step::click("CheckBox1"), step::click("Button_ok")}
                                            << caption << true << "BUILD_AREA 面积乙 T 5  0 10";
        // Saving here would delete the very row the other side changed, so picking a different
        // column does not get round the refusal.
        row("another column over their caption")
            << 5 << Steps{step::choose("KQComboBox1", "套内面积字段"), step::click("Button_ok")} << caption << true
            << "BUILD_AREA 面积乙 T 5  0 10";
        row("emptied over their caption") << 5 << Steps{step::type("KQEdit1", ""), step::click("Button_ok")} << caption
                                          << true << "BUILD_AREA 面积乙 T 5  0 10";
        // The row is gone, so there is nothing to look for afterwards; the empty kept value skips
        // that check.
        row("caption over their removal") << 5 << Steps{step::type("KQEdit1", "面积甲"), step::click("Button_ok")}
                                          << "DELETE FROM SYS_ROOM_FIELD_TABLE WHERE FIELD_NAME = 'BUILD_AREA'" << true << "";
        row("room number over their caption")
            << 1 << Steps{step::type("KQEdit1", "房间号"), step::click("Button_ok")}
            << "UPDATE SYS_ROOM_FIELD_TABLE SET FIELD_DISPLAY_NAME = '房号乙' WHERE FIELD_NAME = 'ROOM_ID'" << true
            << "ROOM_ID 房号乙 T 1  0 10";
        // (The other workstation's writes are its own statements.)
        row("empty slot they filled meanwhile")
            << 6 << Steps{step::type("KQEdit1", "合同编号"), step::choose("KQComboBox1", "1字符字段"), step::click("Button_ok")}
            << "INSERT INTO SYS_ROOM_FIELD_TABLE (FIELD_NAME, FIELD_DISPLAY_NAME, FIELD_TYPE, FIELD_FIND_TYPE, FIELD_WIDTH, "
               "FIELD_DISPLAY_WIDTH, FIELD_ORDER_TYPE, FIELD_ORDER) VALUES ('ROOM_TEXT_FIELD2', '乙的字段', 'String', 'T', "
               "50, 20, '否', 6)"
            << true << "ROOM_TEXT_FIELD2 乙的字段 T 6 否 50 20";
        // The refusal is judged by this slot's row alone. A change to slot 17 must not block slot
        // 5, and the other side's caption must survive the save.
        row("their change in another slot") << 5 << Steps{step::type("KQEdit1", "面积甲"), step::click("Button_ok")}
                                            << "UPDATE SYS_ROOM_FIELD_TABLE SET FIELD_DISPLAY_NAME = '客户乙' "
                                               "WHERE FIELD_NAME = 'CLIENT_NAME'"
                                            << false << "CLIENT_NAME 客户乙 T 17  0 10";
    });
}

void TestRoomFieldDesigner::twoWorkstations()
{
    QFETCH(int, backend);
    QFETCH(int, slot);
    QFETCH(Steps, steps);
    QFETCH(QString, theirs);
    QFETCH(bool, refused);
    QFETCH(QString, kept);
    WindowDb db{Backend(backend)};
    addSomeRows();
    SecondConnection other(db, "SECOND_WORKSTATION");
    // Kept apart from the editor's own copy, to decide at the end whether the slot still has the
    // same column.
    const TSlotRowAsRead read = slotRow(slot);
    {
        // The order is the point of the test: the editor reads its row first, then the other side
        // writes, and the table is recorded after that write. Comparing with it later shows that
        // the refused save itself changed nothing.
        SlotEditor e(slot, read.value("FIELD_NAME").toString(), read.value("FIELD_DISPLAY_NAME").toString(), "T");
        runSql(other.name(), theirs);
        const QStringList before = table();
        run(&e.f, steps);
        if (!refused) {
            QCOMPARE(prompts().texts(), QStringList());
            QCOMPARE(e.f.result(), int(QDialog::Accepted));
            QVERIFY(table().contains(kept));
            return;
        }
        QCOMPARE(prompts().texts(), QStringList{"数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"});
        QVERIFY(e.f.isVisible());
        QCOMPARE(table(), before);
        if (!kept.isEmpty())
            QVERIFY2(table().contains(kept), qPrintable(table().join('|')));
    }
    // Opened again on what is stored now, the same change saves (while the slot keeps its column).
    const TSlotRowAsRead now = slotRow(slot);
    // Stops for the slot that was empty at first and for the removed row: replaying the steps
    // there would be a different change, not the same one again.
    if (read.isEmpty() || now.value("FIELD_NAME") != read.value("FIELD_NAME"))
        return;
    // The stale-row message is still recorded and would fail the check for no prompts.
    prompts().clear();
    SlotEditor again(slot, now.value("FIELD_NAME").toString(), now.value("FIELD_DISPLAY_NAME").toString(), "T");
    run(&again.f, steps);
    QCOMPARE(prompts().texts(), QStringList());
    QCOMPARE(again.f.result(), int(QDialog::Accepted));
}

// The .moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
VELMORA_TEST_MAIN(TestRoomFieldDesigner)
#include "tst_roomfielddesigner.moc"
