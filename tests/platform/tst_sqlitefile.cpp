// The embedded database: its folder and files for their owner only, the
// write-ahead log, and locks of other connections waited for, not refused.
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <atomic>
#include <chrono>
#include <future>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

QString valueOf(const QString &db, const QString &sql)
{
    QSqlQuery q = runSql(db, sql);
    return q.next() ? q.value(0).toString() : QString();
}

void makeTable(const QString &db)
{
    runSql(db, "CREATE TABLE T_ROOM (ID VARCHAR(10) NOT NULL, MONEY INT, CONSTRAINT PK_T_ROOM PRIMARY KEY (ID))");
    runSql(db, "INSERT INTO T_ROOM (ID, MONEY) VALUES ('R1', 1)");
}

// Another workstation on the same file, on its own thread: it runs `sql` in
// one transaction; `holdFor` keeps the write lock that long before the commit.
// The future tells when it holds the lock; the result is SQLite's code.
class OtherWorkstation {
public:
    OtherWorkstation(const QString &file, const QString &sql, std::chrono::milliseconds holdFor)
    {
        const QByteArray path = QFile::encodeName(file);
        const QByteArray statement = sql.toUtf8();
        m_thread = std::thread([this, path, statement, holdFor] {
            sqlite3 *db = nullptr;
            int rc = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 30000);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, statement.constData(), nullptr, nullptr, nullptr);
            m_holding.set_value();
            if (rc == SQLITE_OK) {
                std::this_thread::sleep_for(holdFor);
                rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            }
            sqlite3_close(db);
            m_result = rc;
        });
    }
    ~OtherWorkstation() { finish(); }
    void waitUntilHolding() { m_holding.get_future().wait(); }
    int finish()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_result;
    }

private:
    std::thread m_thread;
    std::promise<void> m_holding;
    std::atomic<int> m_result{-1};
};

} // namespace

class TestSqliteFile : public QObject {
    Q_OBJECT
private slots:
    // A new data folder is its owner's only; the database file made in it and
    // the log files beside it are too.
    void filesForTheOwnerOnly()
    {
        const QByteArray saved = qgetenv("VELMORA_DATA_DIR");
        const QString folder = tempRoot() + "/fresh/velmora-data";
        qputenv("VELMORA_DATA_DIR", QFile::encodeName(folder));
        const QString made = dataFolder();
        qputenv("VELMORA_DATA_DIR", saved);
        QCOMPARE(made, folder);
        QCOMPARE(modeOf(folder), 0700);

        ConnectionParams conn;
        conn.backend = Backend::SQLite;
        conn.filePath = folder + "/VelmoraDataBase.sqlite";
        DatabaseAdmin::create(conn);
        QCOMPARE(modeOf(conn.filePath), 0600);
        DbRegistry::open("FILES", conn);
        makeTable("FILES");
        QVERIFY(QFileInfo::exists(conn.filePath + "-wal"));
        QCOMPARE(modeOf(conn.filePath + "-wal"), 0600);
        QCOMPARE(modeOf(conn.filePath + "-shm"), 0600);
        DbRegistry::close("FILES");
        DatabaseAdmin::drop(conn);
        QVERIFY(QDir(folder).isEmpty());

        // A database made in a folder that is missing makes that folder private too.
        conn.filePath = tempRoot() + "/elsewhere/VelmoraDataBase.sqlite";
        DatabaseAdmin::create(conn);
        QCOMPARE(modeOf(tempRoot() + "/elsewhere"), 0700);
        QCOMPARE(modeOf(conn.filePath), 0600);
        DatabaseAdmin::drop(conn);
    }

    void writeAheadLog()
    {
        ScratchDb db(Backend::SQLite);
        QCOMPARE(valueOf(db.name(), "PRAGMA journal_mode"), QString("wal"));
    }

    // Another workstation holds the write lock for a moment: the program's
    // statement and its transaction wait for it and then go through.
    void waitsForAWriter_data()
    {
        QTest::addColumn<bool>("transaction");
        QTest::newRow("single statement") << false;
        QTest::newRow("transaction") << true;
    }
    void waitsForAWriter()
    {
        QFETCH(bool, transaction);
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        makeTable(n);
        OtherWorkstation other(db.conn().filePath, "INSERT INTO T_ROOM (ID, MONEY) VALUES ('R2', 2)",
                               std::chrono::milliseconds(400));
        other.waitUntilHolding();
        if (transaction) {
            inTransaction(n, [&] {
                runSql(n, "UPDATE T_ROOM SET MONEY = MONEY + 10 WHERE ID = 'R1'");
                runSql(n, "INSERT INTO T_ROOM (ID, MONEY) VALUES ('R3', 3)");
            });
        } else {
            runSql(n, "UPDATE T_ROOM SET MONEY = MONEY + 10 WHERE ID = 'R1'");
        }
        QCOMPARE(other.finish(), SQLITE_OK);
        QCOMPARE(valueOf(n, "SELECT MONEY FROM T_ROOM WHERE ID = 'R1'"), QString("11"));
        QCOMPARE(valueOf(n, "SELECT COUNT(*) FROM T_ROOM"), QString(transaction ? "3" : "2"));
    }

    // A transaction that reads before it writes: another workstation's write
    // meanwhile waits for it, instead of making its own write fail at once.
    void readThenWriteTransaction()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        makeTable(n);
        beginTransaction(n);
        const QString money = valueOf(n, "SELECT MONEY FROM T_ROOM WHERE ID = 'R1'");
        OtherWorkstation other(db.conn().filePath, "UPDATE T_ROOM SET MONEY = MONEY * 100 WHERE ID = 'R1'",
                               std::chrono::milliseconds(0));
        // Time for the other workstation to reach its write (or to be held at it).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        runSql(n, "UPDATE T_ROOM SET MONEY = ? WHERE ID = 'R1'", {money.toInt() + 5});
        commitTransaction(n);
        QCOMPARE(other.finish(), SQLITE_OK);
        QCOMPARE(valueOf(n, "SELECT MONEY FROM T_ROOM WHERE ID = 'R1'"), QString("600"));
    }

    // A reader in the middle of a long read does not hold up a save.
    void readerDoesNotBlockWriter()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        makeTable(n);
        for (int i = 2; i <= 5; ++i)
            runSql(n, "INSERT INTO T_ROOM (ID, MONEY) VALUES (?, ?)", {QString("R%1").arg(i), i});
        DbRegistry::open("READER", db.conn());
        QSqlQuery reading = runSql("READER", "SELECT ID FROM T_ROOM ORDER BY ID");
        QVERIFY(reading.next());
        inTransaction(n, [&] { runSql(n, "UPDATE T_ROOM SET MONEY = 7 WHERE ID = 'R1'"); });
        QCOMPARE(valueOf(n, "SELECT MONEY FROM T_ROOM WHERE ID = 'R1'"), QString("7"));
        reading = QSqlQuery();
        DbRegistry::close("READER");
    }
};

VELMORA_TEST_MAIN(TestSqliteFile)
#include "tst_sqlitefile.moc"
