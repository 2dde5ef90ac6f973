// New ids of every kind on two workstations at once: the other workstation saves
// the same id after this one's checks passed and before its write. The save moves
// an automatic id on to the next free one; a typed key is refused; nothing is
// stored twice, on either backend.
#include "KQQueryFixture.h"

#include <QSqlQuery>
#include <functional>

using namespace velmora;
using namespace velmora::test;
using namespace kqtest;

namespace {

// Both workstations read one server clock: their stamps fall in the same second.
class ClockQuery : public TKQQuery {
public:
    using TKQQuery::TKQQuery;

protected:
    QDateTime serverNow() const override { return QDateTime(QDate(2026, 12, 27), QTime(9, 8, 7)); }
};

// Answers the one question of a save by running `between` (once), then Yes.
class BetweenPrompts : public PromptRecorder {
public:
    std::function<void()> between;
    bool question(QWidget *owner, const QString &caption, const QString &text) override
    {
        if (between)
            std::exchange(between, nullptr)();
        PromptRecorder::answer(true);
        return PromptRecorder::question(owner, caption, text);
    }
};

struct IdCase {
    const char *name;
    QString table;
    TInsertDataArray rules;
    QList<QPair<QString, QString>> unique; // column, message
    QHash<QString, QString> values;        // typed by both workstations
    QString perWorkstation;                // a column that differs between them
    QString refusal;                       // the message the later writer gets; empty: both stored
};

QList<IdCase> idCases()
{
    const QHash<QString, QString> reminder{{"ROOM_RECORD_ID", "G001"}, {"REGION_RECORD_ID", "001"},
                                           {"ROOT_REGION_RECORD_ID", "001"}};
    return {
        {"year counter", "KQ_ROOM_AWAKE_TABLE", {rule("AWAKE_ID", "Y", {}, {}, 10)}, {{"AWAKE_ID", "提醒编号重复"}},
         reminder, "AWAKE_NAME", {}},
        {"stamp with a prefix, key of three columns", "KQ_ROOM_PAY_MONEY_TABLE",
         {rule("PAY_RECORD_ID", "T", {}, "R", 12)}, {{"PAY_RECORD_ID", "纪录编号重复"}}, {{"PAY_TYPE", "收款"}},
         "ROOM_RECORD_ID", {}},
        {"shared workstation number and automatic number", "KQ_EMPLOYEE_TABLE",
         {rule("EMPLOYEE_RECORD_ID", "T", {}, "E7", 12), rule("EMPLOYEE_ID", "C", {}, {}, 5)},
         {{"EMPLOYEE_ID", "员工编号重复"}, {"EMPLOYEE_RECORD_ID", "纪录编号重复"}}, {{"COMPANY_ID", "G001"}},
         "EMPLOYEE_NAME", {}},
        {"typed number", "KQ_EMPLOYEE_TABLE", {rule("EMPLOYEE_RECORD_ID", "T", {}, "A7", 12)},
         {{"EMPLOYEE_ID", "员工编号重复"}, {"EMPLOYEE_RECORD_ID", "纪录编号重复"}},
         {{"COMPANY_ID", "G001"}, {"EMPLOYEE_ID", "00009"}}, "EMPLOYEE_NAME", "员工编号重复"},
    };
}

void setUp(TKQQuery &q, const QString &db, const IdCase &c)
{
    q.setObjectName("Query");
    q.setDatabaseName(db);
    q.setCachedUpdates(true);
    q.UseTable(c.table, new UpdateSql(&q));
    q.YearMonth = QDate::currentDate().toString("yyyyMM");
    q.SetInsertData(c.rules);
    TCheckDataArray checks;
    for (const auto &[column, message] : c.unique)
        checks << check("SELECT " + column + " FROM " + c.table + " WHERE ", column, column, message, true);
    q.SetCheckData(checks);
    q.OpenQuery();
    q.AppendRecord();
    for (auto it = c.values.begin(); it != c.values.end(); ++it)
        q[it.key()]->setAsString(it.value());
}

int distinctCount(const QString &db, const QString &table, const QString &column)
{
    return scalar(db, "SELECT COUNT(DISTINCT " + column + ") FROM " + table).toInt();
}

} // namespace

class TestNewIds : public QObject {
    Q_OBJECT

private slots:
    void init() { prompts().clear(); }
    void cleanup() { PromptService::install(&prompts()); }

    void otherWorkstationSavesBetweenCheckAndWrite_data()
    {
        addBackendCaseIndexes(idCases());
    }
    void otherWorkstationSavesBetweenCheckAndWrite()
    {
        QFETCH(int, index);
        const IdCase c = idCases().at(index);
        ScratchDb db(currentBackend());
        createSchema(db.name());
        SecondConnection other(db, "SecondWorkstation");
        ClockQuery here, there;
        setUp(here, db.name(), c);
        setUp(there, other.name(), c);
        here[c.perWorkstation]->setAsString("一号工作站");
        there[c.perWorkstation]->setAsString("二号工作站");
        for (const auto &[column, message] : c.unique)
            QCOMPARE(here[column]->asString(), there[column]->asString());

        // A confirming check after the uniqueness checks: its question is where the other
        // workstation's save comes in.
        TCheckData between = check("SELECT 1 FROM " + c.table + " WHERE ", c.unique.first().first, "1", "继续", false, "N");
        between.Keys[0].FixedValue = "2";
        between.ConfirmOnly = true;
        here.CheckData.append(between);
        BetweenPrompts asked;
        asked.between = [&] {
            there.SaveRecord();
            QVERIFY(there.Saved);
        };
        PromptService::install(&asked);

        if (c.refusal.isEmpty()) {
            here.SaveRecord();
            QVERIFY(here.Saved);
            QCOMPARE(asked.texts(), QStringList{"继续 ?"});
            QCOMPARE(countOf(db.name(), c.table), 2);
            for (const auto &[column, message] : c.unique)
                QCOMPARE(distinctCount(db.name(), c.table, column), 2);
        } else {
            QVERIFY_THROWS_EXCEPTION(AbortError, here.SaveRecord());
            QVERIFY(!here.Saved);
            QCOMPARE(asked.texts(), (QStringList{"继续 ?", c.refusal}));
            QVERIFY(here.isEditing());
            QCOMPARE(countOf(db.name(), c.table), 1);
            QCOMPARE(scalar(db.name(), "SELECT " + c.perWorkstation + " FROM " + c.table), QString("二号工作站"));
        }
    }
};

VELMORA_TEST_MAIN(TestNewIds)
#include "tst_newids.moc"
