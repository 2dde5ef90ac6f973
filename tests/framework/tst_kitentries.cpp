// What a window may ask of the kit beyond its table's schema entry: an editor's
// own byte limit and upper case, and a second query of the window naming its table
// (derived statements and audit stamps) as the form's own query does.
#include "DataWindowFixture.h"
#include "ByteWidth.h"
#include "DBControls.h"
#include "EditorFactory.h"
#include "KQQueryUnit.h"
#include "TableStatements.h"

#include <QLineEdit>

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
}

class TestKitEntries : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
    }

    // The limit and the case an entry asks for, against the column's own width.
    void ownLimits_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("column's width") << "SYS_USER_TABLE" << "USE_NAME" << 0 << false << "abcdefghijklmnopqrstuv"
                                        << "abcdefghijklmnopqrst";
        QTest::newRow("narrower than the column") << "SYS_USER_TABLE" << "USE_NAME" << 10 << false << "王五王五王五"
                                                  << "王五王五王";
        QTest::newRow("looked-up column, not in the table") << "SYS_USER_REGION_RIGHT_TABLE" << "USE_NAME" << 4 << false
                                                            << "abcdef" << "abcd";
        QTest::newRow("upper case within the width") << "SYS_USER_TABLE" << "USE_ID" << 0 << true << "c03xyz9"
                                                     << "C03XYZ";
    }
    void ownLimits()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(int, asked);
        QFETCH(bool, upper);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        DataSource source;
        EditorFactory factory(&source, table, MakeFieldsData({{.FieldName = field, .Caption = "项目", .DataType = "C"}}));
        QWidget window;
        window.setObjectName("Window");
        factory.makeEditor({.FieldName = field, .Name = "Edit1", .Bytes = asked, .UpperCase = upper}, &window);
        typeInto(&window, "Edit1", typed);
        QCOMPARE(control<QLineEdit>(&window, "Edit1")->text(), shown);
    }

    // A detail query names its table: the update object takes the derived
    // statements and an append and an edit stamp creator and editor.
    void queryNamesItsTable_data() { addBackendRows(); }
    void queryNamesItsTable()
    {
        WindowDb db(currentBackend());
        addUser(kDb, "B02", "李四", "y", false);
        G().CurrentUserName = "管理员";
        TKQQuery q;
        UpdateSql update;
        q.setDatabaseName(kDb);
        q.UseTable("SYS_USER_REGION_RIGHT_TABLE", &update);
        QCOMPARE(q.updateObject(), &update);
        QCOMPARE(update.insertSql().join(' '), deriveStatements("SYS_USER_REGION_RIGHT_TABLE").insertSql);
        q.setSql({"SELECT * FROM SYS_USER_REGION_RIGHT_TABLE"});
        q.OpenQuery();
        q.AppendRecord();
        q.fieldByName("USE_ID")->setAsString("B02");
        q.fieldByName("REGION_RECORD_ID")->setAsString("001");
        QCOMPARE(q.fieldByName("CREATE_NAME")->asString(), QString("管理员"));
        q.SaveRecord();
        QVERIFY(q.Saved);
        G().CurrentUserName = "张三";
        q.EditRecord();
        q.fieldByName("NOTE")->setAsString("备注");
        q.SaveRecord();
        QCOMPARE(GetSQLValueStr(kDb, "SELECT CREATE_NAME || EDIT_NAME FROM SYS_USER_REGION_RIGHT_TABLE"),
                 QString("管理员张三"));
        QVERIFY_THROWS_EXCEPTION(DatasetError, q.UseTable("NO_SUCH_TABLE", &update));
    }
};

VELMORA_TEST_MAIN(TestKitEntries)
#include "tst_kitentries.moc"
