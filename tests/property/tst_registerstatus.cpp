// The register's 审核 button on either backend: a room's status chosen in the
// status chooser and a reminder's status chosen in the status chooser, each
// refused when another workstation (a second connection) changed the row first.
#include "DataWindowFixture.h"
#include "RegisterTestSteps.h"
#include "Database.h"
#include "Decimal.h"
#include "EdificeFormUnit.h"
#include "KQDataSourceUnit.h"
#include "KQNDBGridUnit.h"
#include "KQQueryUnit.h"
#include "SelectRoomStatusFormUnit.h"
#include "KQEditUnit.h"
#include "SetStatusFormUnit.h"

#include <QDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kSecond = QStringLiteral("SECOND_WORKSTATION");
const QString kChanged = QStringLiteral("数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据");
const QString kNull = QStringLiteral("<null>");
const QString kNoRight = QStringLiteral("您没有管理权限，不能修改其他用户录入的事务提醒资料");

// A project with one room, 待售, priced 100.00; the register shows every room at the root.
void seedRoom()
{
    registerRows::addProject("001", "东区");
    registerRows::addBareRoom("O1", "001", "101",
                              {{"HOUSE_ORDER_ID", "001"}, {"ROOM_STATUS_ID", "SS2007000001"}, {"REAL_ROOM_MONEY", 100}});
}

void logInAs(const QString &id, const QString &name, bool admin, bool manage)
{
    addUser(kDb, id, name, "1", admin);
    grant(kDb, id, 1, 1, Grant{.add = true, .browse = true, .print = true, .verify = true, .currency = manage});
    logIn(kDb, id);
}

// A scratch database with the room, a second workstation on it, and the user logged in.
struct TwoWorkstations {
    TwoWorkstations(const QString &id, const QString &name, bool admin, bool manage)
        : db(currentBackend()), other(db, kSecond)
    {
        logInAs(id, name, admin, manage);
        seedRoom();
    }
    WindowDb db;
    SecondConnection other;
};

// The one stored value of a statement, or "<null>".
QString stored(const QString &sql)
{
    QSqlQuery q = runSql(kDb, sql);
    if (!q.next() || q.value(0).isNull())
        return kNull;
    return q.value(0).toString().trimmed();
}

// The next reminder status chooser: the choices it offers and the one it proposes, then OK.
QStringList offered;
QString proposed;
void acceptAwakeStatus()
{
    DialogRunner::push([](QDialog *d) {
        auto *f = qobject_cast<TSetStatusForm *>(d);
        if (!f)
            return int(QDialog::Rejected);
        offered.clear();
        for (int i = 0; i < f->KQComboBox1->count(); ++i)
            offered << f->KQComboBox1->itemText(i);
        showWindow(f);
        proposed = f->KQComboBox1->currentText();
        click(f, "Button_Ok");
        return f->result();
    });
}

} // namespace

class TestRegisterStatus : public QObject {
    Q_OBJECT
private slots:
    void init() { startWindowTest(); }
    void cleanup() { DialogRunner::clear(); }

    // A room's status from the rooms mode: what the other workstation did first,
    // the row chosen in the chooser, and what is stored and said afterwards.
    void roomStatus_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("before");  // run on the second connection after the grid was loaded
        QTest::addColumn<QString>("chosen");  // the status picked in the chooser, '' when closed
        QTest::addColumn<QString>("status");  // stored ROOM_STATUS_ID afterwards
        QTest::addColumn<QString>("verifier"); // stored VERIFY_NAME afterwards
        QTest::addColumn<QString>("money");   // stored REAL_ROOM_MONEY afterwards
        QTest::addColumn<QStringList>("told");
        addBackendTable([&](const BackendRow &row) {
            row("sold") << "" << "SS2007000003" << "SS2007000003" << "管理员" << "100" << QStringList();
            row("the same status writes nothing")
                << "" << "SS2007000001" << "SS2007000001" << kNull << "100" << QStringList();
            row("chooser closed") << "" << "" << "SS2007000001" << kNull << "100" << QStringList();
            row("status changed elsewhere first")
                << "UPDATE KQ_ROOM_TABLE SET ROOM_STATUS_ID = 'SS2007000002', VERIFY_NAME = '乙'"
                << "SS2007000003" << "SS2007000002" << "乙" << "100"
                << QStringList{"该房产的状态已经被其他用户审核成 预售，请重新打开窗口刷新数据后再审核"};
            // The stored status no longer exists: the re-read finds no name and lets the change through.
            row("status row deleted")
                << "DELETE FROM KQ_ROOM_STATUS_TABLE WHERE ROOM_STATUS_ID = 'SS2007000001'" << "SS2007000003"
                << "SS2007000003" << "管理员" << "100" << QStringList();
            // Columns the status change does not write are left as the other workstation stored them.
            row("price changed elsewhere")
                << "UPDATE KQ_ROOM_TABLE SET REAL_ROOM_MONEY = 250" << "SS2007000003" << "SS2007000003" << "管理员"
                << "250" << QStringList();
            // Changed between the re-read and the save (same status, another verifier): the save is refused.
            row("verifier changed elsewhere")
                << "UPDATE KQ_ROOM_TABLE SET VERIFY_NAME = '乙'" << "SS2007000003" << "SS2007000001" << "乙" << "100"
                << QStringList{kChanged};
        });
    }
    void roomStatus()
    {
        QFETCH(QString, before);
        QFETCH(QString, chosen);
        QFETCH(QString, status);
        QFETCH(QString, verifier);
        QFETCH(QString, money);
        QFETCH(QStringList, told);
        TwoWorkstations stations("U01", "管理员", true, true);
        TEdificeForm form;
        showWindow(&form);
        DialogRunner::push([](QDialog *) { return int(QDialog::Rejected); }); // the sort dialog closed
        click(&form, "RadioButton2");
        QCOMPARE(form.Query->fieldByName("STATUS")->asString(), QString("待售"));
        if (!before.isEmpty())
            runSql(kSecond, before);

        chooseListRow("DBGrid1", "ROOM_STATUS_ID", chosen);
        click(&form, "button_check");
        QCOMPARE(prompts().texts(), told);
        QCOMPARE(stored("SELECT ROOM_STATUS_ID FROM KQ_ROOM_TABLE"), status);
        QCOMPARE(stored("SELECT VERIFY_NAME FROM KQ_ROOM_TABLE"), verifier);
        QCOMPARE(stored("SELECT VERIFY_DATE FROM KQ_ROOM_TABLE") == kNull, verifier != "管理员");
        QCOMPARE(Decimal::parse(stored("SELECT REAL_ROOM_MONEY FROM KQ_ROOM_TABLE"))->toString(0), money);
        // The register is back on its own statements, browsing, its controls bound.
        QCOMPARE(form.Query->updateObject(), form.UpdateSQL1);
        QVERIFY(!form.Query->isEditing());
        QVERIFY(form.DS->enabled());
        QVERIFY(!form.Query->Verifying);
        if (told.isEmpty() && verifier == "管理员") {
            QCOMPARE(form.Query->fieldByName("ROOM_STATUS_ID")->asString().trimmed(), status);
            QCOMPARE(form.Query->fieldByName("STATUS")->asString(), QString("已售"));
        }
    }

    // A reminder's status from the reminders mode: the manage right, whose reminder
    // it is, and a change another workstation made first.
    void awakeStatus_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<bool>("manage");
        QTest::addColumn<QString>("creator");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("verifier");
        QTest::addColumn<QStringList>("told");
        addBackendTable([&](const BackendRow &row) {
            row("manager, another user's")
                << true << "乙" << "" << "作废提醒" << "甲" << QStringList();
            row("no manage right, own") << false << "甲" << "" << "作废提醒" << "甲" << QStringList();
            row("no manage right, another user's")
                << false << "乙" << "" << "有效提醒" << kNull << QStringList{kNoRight};
            row("changed elsewhere first")
                << true << "乙" << "UPDATE KQ_ROOM_AWAKE_TABLE SET STATUS = '作废提醒', VERIFY_NAME = '乙'"
                << "作废提醒" << "乙"
                << QStringList{"该记录的状态已经被其他用户审核成 作废提醒，请重新打开窗口刷新数据后再审核"};
            // Changed between the re-read and the save: the save is refused.
            row("verifier changed elsewhere")
                << true << "乙" << "UPDATE KQ_ROOM_AWAKE_TABLE SET VERIFY_NAME = '乙'" << "有效提醒" << "乙"
                << QStringList{kChanged};
        });
    }
    void awakeStatus()
    {
        QFETCH(bool, manage);
        QFETCH(QString, creator);
        QFETCH(QString, before);
        QFETCH(QString, status);
        QFETCH(QString, verifier);
        QFETCH(QStringList, told);
        TwoWorkstations stations("U02", "甲", false, manage);
        addRow(kDb, "KQ_ROOM_AWAKE_TABLE",
               {{"AWAKE_ID", "2007000001"}, {"ROOM_RECORD_ID", "O1"}, {"REGION_RECORD_ID", "001"},
                {"ROOT_REGION_RECORD_ID", "001"}, {"AWAKE_NAME", "交房"}, {"STATUS", "有效提醒"}, {"CREATE_NAME", creator}});
        TEdificeForm form;
        showWindow(&form);
        click(&form, "RadioButton4");
        // The reminder pane's own loading and rights come with that pane; here the
        // reminders are opened and 审核 enabled as they will be.
        form.QyAwake->setSql({"SELECT * FROM KQ_ROOM_AWAKE_TABLE"});
        form.QyAwake->OpenQuery();
        form.button_check->setEnabled(true);
        if (!before.isEmpty())
            runSql(kSecond, before);

        offered.clear();
        acceptAwakeStatus();
        click(&form, "button_check");
        QCOMPARE(prompts().texts(), told);
        if (told != QStringList{kNoRight})
        {
            QCOMPARE(offered, (QStringList{"有效提醒", "作废提醒"}));
            QCOMPARE(proposed, QString("作废提醒"));
        }
        QCOMPARE(stored("SELECT STATUS FROM KQ_ROOM_AWAKE_TABLE"), status);
        QCOMPARE(stored("SELECT VERIFY_NAME FROM KQ_ROOM_AWAKE_TABLE"), verifier);
        QVERIFY(!form.QyAwake->isEditing());
    }
};

VELMORA_TEST_MAIN(TestRegisterStatus)
#include "tst_registerstatus.moc"
