// The due-payment prompt settings of the logged-in user: shown from the running
// program's values, stored in the user's row (created, then updated), an empty
// number of days stored as 0, and Esc saving as "确定" does.
#include "DataWindowFixture.h"
#include "KQEditUnit.h"
#include "SetPayDatePromptFormUnit.h"
#include "WindowRegistry.h"

#include <QCheckBox>

using namespace velmora;
using namespace velmora::test;

namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);

QStringList storedRow(const QString &user)
{
    QSqlQuery q = runSql(kDb, "SELECT PAY_DATE_PROMPT, PAY_DATE_PROMPT_DAY FROM SYS_PAY_DATE_PROMPT_TABLE WHERE USE_ID = ?",
                         {user}, false);
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString().trimmed() + "/" + q.value(1).toString();
    return rows;
}
} // namespace

class TestPayDatePrompt : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        startWindowTest();
        G().CurrentUserID = "U01";
    }

    void storeAndUpdate_data() { addBackendRows(); }
    void storeAndUpdate()
    {
        WindowDb db(currentBackend());
        G().PayPromptEnabled = false;
        G().PayPromptDays = 7;
        std::unique_ptr<QWidget> w(WindowRegistry::create("SetPayDatePromptForm", nullptr));
        auto *f = qobject_cast<TSetPayDatePromptForm *>(w.get());
        QVERIFY(f);
        showWindow(f);
        QCOMPARE(f->windowTitle(), QString("房产销售付款计划提醒设置窗口"));
        QCOMPARE(f->KQEdit_DAYS->text(), QString("7"));
        QVERIFY(!f->CheckBox1->isChecked());
        typeInto(f, "KQEdit_DAYS", "15");
        click(f, "CheckBox1");
        screenshot(f, "SetPayDatePromptForm");
        click(f, "button_ok");
        QCOMPARE(storedRow("U01"), QStringList{"是/15"});
        QVERIFY(G().PayPromptEnabled);
        QCOMPARE(G().PayPromptDays, 15);
        QCOMPARE(ReadPayDatePrompt("U01").Days, 15);

        // Again: the row is updated; an empty count is 0; Esc saves too.
        TSetPayDatePromptForm g;
        showWindow(&g);
        QVERIFY(g.CheckBox1->isChecked());
        typeInto(&g, "KQEdit_DAYS", "");
        click(&g, "CheckBox1");
        press(&g, Qt::Key_Escape);
        QCOMPARE(storedRow("U01"), QStringList{"否/0"});
        QCOMPARE(G().PayPromptDays, 0);
        QVERIFY(!G().PayPromptEnabled);
        QCOMPARE(prompts().texts(), QStringList());
    }

    // At most two digits, digits only.
    void twoDigits()
    {
        WindowDb db(Backend::SQLite);
        TSetPayDatePromptForm f;
        showWindow(&f);
        typeInto(&f, "KQEdit_DAYS", "1a234");
        QCOMPARE(f.KQEdit_DAYS->text(), QString("12"));
    }

    // A failed store says so and leaves the running program's settings as they were.
    void failedStore()
    {
        WindowDb db(Backend::SQLite);
        runSql(kDb, "DROP TABLE SYS_PAY_DATE_PROMPT_TABLE");
        G().PayPromptDays = 3;
        TSetPayDatePromptForm f;
        showWindow(&f);
        typeInto(&f, "KQEdit_DAYS", "9");
        click(&f, "button_ok");
        QCOMPARE(prompts().texts(), QStringList{"设置保存过程发生错误"});
        QCOMPARE(G().PayPromptDays, 3);
    }
};

VELMORA_TEST_MAIN(TestPayDatePrompt)
#include "tst_paydateprompt.moc"
