// The template stores on both backends: round trips, one transaction for the
// catalogue row and its content, the limit of a key, the fixed list of tables.
#include "DbError.h"
#include "PrintTemplateStore.h"
#include "TestSupport.h"

#include <stdexcept>

using namespace velmora;
using namespace velmora::test;
namespace PT = PrintTemplates;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kTable = QStringLiteral("SYS_PRINT_MONEY_TABLE");
const QString kKey = QStringLiteral("SelectRoomIntoMneyEdit");

QByteArray content(int n) { return QByteArray("stream-") + QByteArray::number(n) + QByteArray(300, char(n)); }

int rows(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q = runSql(kDb, sql, params);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestPrintTemplates : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() { addBackendRows(); }
    void roundTrip()
    {
        ScratchDb db(currentBackend());
        createSchema();
        const PT::CatalogueRow a{kKey, QStringLiteral("收款单据"), QStringLiteral("M"), PT::newPrintId(kDb, kTable)};
        QVERIFY(a.PrintId.startsWith(QLatin1String("BX")) && a.PrintId.size() == 14);
        QCOMPARE(PT::add(kDb, kTable, a, content(1)), PT::AddResult::Added);
        const PT::CatalogueRow b{kKey, QStringLiteral("  带空格"), QStringLiteral("MD"), QStringLiteral("200700000002")};
        QCOMPARE(PT::add(kDb, kTable, b, content(2)), PT::AddResult::Added);
        // Ordered by type, then title; titles kept as typed.
        QCOMPARE(PT::list(kDb, kKey), (QList<PT::CatalogueRow>{a, b}));
        QCOMPARE(PT::readContent(kDb, kTable, a.PrintId).value(), content(1));
        QVERIFY(!PT::readContent(kDb, kTable, QStringLiteral("none")).has_value());

        // The next new id is another one, even within the same second.
        QVERIFY(PT::newPrintId(kDb, kTable) != a.PrintId);

        // A second save: the new title and content together; a content save alone.
        PT::replace(kDb, kTable, {kKey, QStringLiteral("收款单据二"), QStringLiteral("M"), a.PrintId}, a.PrintName,
                    content(3), content(1));
        QCOMPARE(PT::list(kDb, kKey).constFirst().PrintName, QStringLiteral("收款单据二"));
        QCOMPARE(PT::readContent(kDb, kTable, a.PrintId).value(), content(3));
        PT::saveContent(kDb, kTable, QStringLiteral("200700000099"), content(4), std::nullopt); // appended when missing
        QCOMPARE(PT::readContent(kDb, kTable, QStringLiteral("200700000099")).value(), content(4));

        // The print entry form's delete keeps the content; the list dialog's removes both.
        PT::removeCatalogue(kDb, kKey, QStringLiteral("收款单据二"));
        QCOMPARE(PT::count(kDb, kKey), 1);
        QVERIFY(PT::readContent(kDb, kTable, a.PrintId).has_value());
        PT::removeTemplate(kDb, kTable, kKey, b.PrintId);
        QCOMPARE(PT::count(kDb, kKey), 0);
        QVERIFY(!PT::readContent(kDb, kTable, b.PrintId).has_value());
    }

    // Two workstations saving a new template in the same second propose one id; the
    // later one is stored under the next free id of that second, and told which.
    void twoWorkstationsSameSecond_data() { addBackendRows(); }
    void twoWorkstationsSameSecond()
    {
        ScratchDb db(currentBackend());
        createSchema();
        SecondConnection other(db, QStringLiteral("SecondWorkstation"));
        QString here = PT::newPrintId(kDb, kTable);
        QString there = PT::newPrintId(other.name(), kTable);
        if (here != there) // the clock passed a second between the two
            there = here;
        const QString proposed = here;
        QCOMPARE(PT::add(kDb, kTable, {kKey, QStringLiteral("一号"), QStringLiteral("M"), here}, content(1), &here),
                 PT::AddResult::Added);
        QCOMPARE(PT::add(other.name(), kTable, {kKey, QStringLiteral("二号"), QStringLiteral("M"), there}, content(2),
                         &there),
                 PT::AddResult::Added);
        QCOMPARE(here, proposed);
        QVERIFY(there != here);
        QVERIFY(there.startsWith(proposed) && there.size() <= 16);
        QCOMPARE(PT::readContent(kDb, kTable, there).value(), content(2));
        QCOMPARE(rows("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = ? AND PRINT_NAME = ?",
                      {there, QStringLiteral("二号")}),
                 1);
    }

    // A failure between the catalogue row and the content stores neither.
    void failureStoresNeither_data()
    {
        addBackendRows("orphan", {{QStringLiteral("content row exists"), true}, {QStringLiteral("title used"), false}});
    }
    void failureStoresNeither()
    {
        QFETCH(bool, orphan);
        ScratchDb db(currentBackend());
        createSchema();
        const QString id = QStringLiteral("BX261227080000");
        if (orphan) {
            // A content row left by a deleted catalogue row: the content insert fails after the catalogue's.
            runSql(kDb, QStringLiteral("INSERT INTO SYS_PRINT_MONEY_TABLE (PRINT_ID, PRINT_TABLE) VALUES (?, ?)"),
                   {id, content(9)});
        } else {
            QCOMPARE(PT::add(kDb, kTable, {kKey, QStringLiteral("单据"), QStringLiteral("M"), QStringLiteral("X1")}, content(1)),
                     PT::AddResult::Added);
        }
        const int before = rows(QStringLiteral("SELECT COUNT(*) FROM SYS_PRINT_MONEY_TABLE"));
        QVERIFY_THROWS_EXCEPTION(DbError, PT::add(kDb, kTable, {kKey, QStringLiteral("单据"), QStringLiteral("M"), id}, content(2)));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = ?"), {id}), 0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM SYS_PRINT_MONEY_TABLE")), before);
        if (orphan)
            QCOMPARE(PT::readContent(kDb, kTable, id).value(), content(9));
        // The connection is usable again: the next add goes through.
        QCOMPARE(PT::add(kDb, kTable, {kKey, QStringLiteral("单据三"), QStringLiteral("M"), QStringLiteral("X3")}, content(3)),
                 PT::AddResult::Added);
    }

    // Two workstations read a template; the second saves first. The first one's save
    // of its older copy is refused with the stale-row message and the second's work
    // stays; read again, the first one's save goes through. Each save kind: the
    // content alone (also of a template whose content row was missing when read),
    // and the second save into the database (title and content), with the other
    // workstation changing the title, the content or both.
    void twoWorkstations_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("mine");   // "content" or "second save"
        QTest::addColumn<QString>("theirs"); // "content", "title", "second save"
        QTest::addColumn<bool>("missing");   // the content row is missing when both read
        struct Case {
            const char *name, *mine, *theirs;
            bool missing;
        };
        const QList<Case> cases = {
            {"content over content", "content", "content", false},
            {"content over a missing row", "content", "content", true},
            {"content over a second save", "content", "second save", false},
            {"second save over content", "second save", "content", false},
            {"second save over a rename", "second save", "title", false},
            {"second save over a second save", "second save", "second save", false},
        };
        addBackendCases(cases, [](QTestData &row, const Case &c) { row << c.mine << c.theirs << c.missing; });
    }
    void twoWorkstations()
    {
        QFETCH(int, backend);
        QFETCH(QString, mine);
        QFETCH(QString, theirs);
        QFETCH(bool, missing);
        ScratchDb db{Backend(backend)};
        createSchema();
        SecondConnection other(db, QStringLiteral("SECOND_WORKSTATION"));
        const PT::CatalogueRow row{kKey, QStringLiteral("收款单据"), QStringLiteral("M"), QStringLiteral("BX261227080000")};
        QCOMPARE(PT::add(kDb, kTable, row, content(1)), PT::AddResult::Added);
        if (missing)
            runSql(kDb, QStringLiteral("DELETE FROM SYS_PRINT_MONEY_TABLE"));
        const std::optional<QByteArray> readA = PT::readContent(kDb, kTable, row.PrintId);
        const std::optional<QByteArray> readB = PT::readContent(other.name(), kTable, row.PrintId);
        QCOMPARE(readA.has_value(), !missing);

        PT::CatalogueRow renamed = row;
        renamed.PrintName = QStringLiteral("乙的标题");
        if (theirs == "content")
            PT::saveContent(other.name(), kTable, row.PrintId, content(2), readB);
        else if (theirs == "title")
            QCOMPARE(PT::renameTemplate(other.name(), kKey, row.PrintId, row.PrintName, renamed.PrintName),
                     PT::RenameResult::Renamed);
        else
            PT::replace(other.name(), kTable, renamed, row.PrintName, content(2), readB);
        const QByteArray stored = theirs == "title" ? content(1) : content(2);
        const QString title = theirs == "content" ? row.PrintName : renamed.PrintName;

        PT::CatalogueRow myRow = row;
        myRow.PrintName = QStringLiteral("甲的标题");
        auto save = [&](const QString &oldName, const std::optional<QByteArray> &asRead) {
            if (mine == "content")
                PT::saveContent(kDb, kTable, row.PrintId, content(3), asRead);
            else
                PT::replace(kDb, kTable, myRow, oldName, content(3), asRead);
        };
        DbError::Kind refused = DbError::Kind::Statement;
        try {
            save(row.PrintName, readA);
        } catch (const DbError &e) {
            refused = e.kind();
            QCOMPARE(e.message(), QStringLiteral("数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"));
        }
        QCOMPARE(refused, DbError::Kind::ChangedByOther);
        QCOMPARE(PT::readContent(kDb, kTable, row.PrintId).value(), stored);
        QCOMPARE(PT::list(kDb, kKey).value(0).PrintName, title);
        QCOMPARE(PT::count(kDb, kKey), 1);

        // Read again, the save goes through.
        save(title, PT::readContent(kDb, kTable, row.PrintId));
        QCOMPARE(PT::readContent(kDb, kTable, row.PrintId).value(), content(3));
        QCOMPARE(PT::list(kDb, kKey).value(0).PrintName, mine == "content" ? title : myRow.PrintName);
    }

    void limitPerKey_data() { addBackendRows(); }
    void limitPerKey()
    {
        ScratchDb db(currentBackend());
        createSchema();
        for (int i = 0; i < PT::kMaxPerKey; ++i)
            QCOMPARE(PT::add(kDb, kTable, {kKey, QStringLiteral("模版%1").arg(i), QStringLiteral("M"), QStringLiteral("ID%1").arg(i)},
                             content(i)),
                     PT::AddResult::Added);
        QCOMPARE(PT::add(kDb, kTable, {kKey, QStringLiteral("第九个"), QStringLiteral("M"), QStringLiteral("ID9")}, content(9)),
                 PT::AddResult::LimitReached);
        QCOMPARE(PT::count(kDb, kKey), PT::kMaxPerKey);
        QVERIFY(!PT::readContent(kDb, kTable, QStringLiteral("ID9")).has_value());
        // Another key is not limited by this one.
        QCOMPARE(PT::add(kDb, kTable, {QStringLiteral("EditRoomPayForm"), QStringLiteral("第九个"), QStringLiteral("M"),
                                       QStringLiteral("ID9")},
                         content(9)),
                 PT::AddResult::Added);
    }

    void onlyTemplateTables_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("user table") << QStringLiteral("SYS_USER_TABLE");
        QTest::newRow("injected") << QStringLiteral("SYS_PRINT_MONEY_TABLE; DROP TABLE SYS_USER_TABLE");
        QTest::newRow("lower case") << QStringLiteral("sys_print_money_table");
        QTest::newRow("empty") << QString();
    }
    void onlyTemplateTables()
    {
        QFETCH(QString, table);
        ScratchDb db(Backend::SQLite);
        createSchema();
        QVERIFY(!PT::isTemplateTable(table));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, PT::readContent(kDb, table, QStringLiteral("1")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 PT::add(kDb, table, {kKey, QStringLiteral("t"), QStringLiteral("M"), QStringLiteral("1")}, {}));
        QCOMPARE(PT::count(kDb, kKey), 0);
        // Every listed table exists in a new database.
        for (const QString &t : PT::templateTables())
            QVERIFY2(!PT::readContent(kDb, t, QStringLiteral("none")).has_value(), qPrintable(t));
    }
};

VELMORA_TEST_MAIN(TestPrintTemplates)
#include "tst_printtemplates.moc"
