/*
 * Drives backup, validation and restore through DbBackup against scratch databases, on SQLite and,
 * where it is configured, on PostgreSQL. Apart from the check of file names, a test fills a
 * scratch database with the shared fixture, works on backup files in a temporary folder and judges
 * the outcome by rows read back through SQL, files left in the folder or the kind of BackupError.
 * The helpers take a connection name, not a connection, so the ScratchDb that owns the name has to
 * outlive their use. Tests of a refused restore read the live rows again afterwards, because a
 * refusal must cost no data.
 */
#include "TestSupport.h"
#include "DbBackup.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sys/file.h>

using namespace velmora;
using namespace velmora::test;

namespace {

// Two small tables stand in for the program's core tables.
const QStringList kTables{QStringLiteral("T_CORE_A"), QStringLiteral("T_CORE_B")};

// With withB false the database lacks one of kTables, which gives refused() a well-formed backup
// that only the core table check can turn down.
void makeFixture(const QString &db, bool withB = true)
{
    // The primary key matters to roundTrip(), which inserts A1 a second time after the restore and
    // expects an error; a restore that brought back rows without constraints would fail there.
    runSql(db, "CREATE TABLE T_CORE_A (ID VARCHAR(10) NOT NULL, NAME VARCHAR(40), CONSTRAINT PK_T_CORE_A PRIMARY KEY (ID))");
    if (withB)
        runSql(db, "CREATE TABLE T_CORE_B (ID INT NOT NULL, A_ID VARCHAR(10), CONSTRAINT PK_T_CORE_B PRIMARY KEY (ID))");
    // Chinese characters and single quotes in one value make a fault in encoding or quoting show
    // up as a changed row.
    runSql(db, "INSERT INTO T_CORE_A (ID, NAME) VALUES (?, ?)", {"A1", "万科 'one'"});
    runSql(db, "INSERT INTO T_CORE_A (ID, NAME) VALUES (?, ?)", {"A2", "二号楼"});
    if (withB)
        runSql(db, "INSERT INTO T_CORE_B (ID, A_ID) VALUES (?, ?)", {1, "A1"});
}

// The rows of T_CORE_A as "ID=NAME" lines, in key order.
QStringList rowsOf(const QString &db)
{
    // SQL promises no row order without ORDER BY, and callers compare whole lists from before and
    // after a restore.
    QSqlQuery q = runSql(db, "SELECT ID, NAME FROM T_CORE_A ORDER BY ID");
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + "=" + q.value(1).toString();
    return out;
}

// The first column of the first row.
QString valueOf(const QString &db, const QString &sql)
{
    QSqlQuery q = runSql(db, sql);
    return q.next() ? q.value(0).toString() : QString();
}

QStringList filesIn(const QString &dir)
{
    // Partial backups have names that start with a dot, so without QDir::Hidden they would go
    // unnoticed. Subfolders are not listed, and the names come sorted, so callers can compare
    // against a fixed list.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed QVERIFY leaves only this helper: the test is marked as failed, but its caller
    // carries on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is closed, and so flushed, when f goes out of scope; callers can read or run it
    // straight after the call.
    f.write(bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a comparison with expected content fails for
    // a missing file as well.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// PostgreSQL databases whose name starts with `prefix` (scratch copies left behind).
int pgDatabasesLike(const QString &prefix)
{
    // pg_database lists the databases of the whole server, so the connection need not be to the
    // one under test. In LIKE the underscore that callers append stands for any one character: the
    // pattern needs at least one character after the database's own name and so never counts that
    // database itself.
    QSqlQuery q = runSql(kMainDatabaseName, "SELECT COUNT(*) FROM pg_database WHERE datname LIKE ?",
                         {prefix.toLower() + "%"});
    // -1 keeps a query without a row from passing for a count of zero.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void fileName_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "/b/" << "鑫源地产" << "/b/鑫源地产Tessalnet2026-03-04 09.05备份文件";
        QTest::newRow("folder without separator") << "/b" << "鑫源" << "/b/鑫源Tessalnet2026-03-04 09.05备份文件";
        // Each separator, colon included, becomes one underscore, so "a/b\c:d" turns into
        // "a_b_c_d" and stays a single file name.
        QTest::newRow("separators in the name") << "/b/" << "a/b\\c:d" << "/b/a_b_c_dTessalnet2026-03-04 09.05备份文件";
        // The two leading dots are dropped and the slashes replaced: "../../etc/x" leaves
        // "_.._etc_x". The inner dots may stay, since without slashes around them they are no path
        // step.
        QTest::newRow("climbing out") << "/b/" << "../../etc/x" << "/b/_.._etc_xTessalnet2026-03-04 09.05备份文件";
        // Six characters give six underscores; the single quote is kept.
        QTest::newRow("wildcards and quotes") << "/b/" << "a*?\"<>|'" << "/b/a______'Tessalnet2026-03-04 09.05备份文件";
        QTest::newRow("control characters") << "/b/" << QString("x\ny\tz") << "/b/x_y_zTessalnet2026-03-04 09.05备份文件";
        QTest::newRow("empty company") << "/b/" << "" << "/b/Tessalnet2026-03-04 09.05备份文件";
    }
    void fileName()
    {
        QFETCH(QString, folder);
        QFETCH(QString, company);
        QFETCH(QString, expected);
        // 59 seconds show that the time is cut to the minute, 09.05, and not rounded up to 09.06.
        const QDateTime when(QDate(2026, 3, 4), QTime(9, 5, 59));
        QCOMPARE(DbBackup::backupFileName(folder, company, when), expected);
    }

    // Backup, change the data, a second backup in the same minute replacing the
    // first, more changes, restore: the data of the second backup is back and
    // the connection goes on under its name.
    void roundTrip_data() { addBackendRowsWithMixedCaseName(); }
    void roundTrip()
    {
        ScratchDb db(currentFreshParams());
        const QString n = db.name();
        makeFixture(n);
        QTemporaryDir dir;
        // The path is worked out once and used for both backups, so they share a file name even if
        // the clock passes into the next minute between them. The slash in the company name must
        // not turn into a subfolder.
        const QString target = DbBackup::backupFileName(dir.path(), "鑫源/地产", QDateTime::currentDateTime());

        DbBackup::backup(n, target);
        // The whole listing is compared, so this asserts the digest file beside the backup and
        // also that no temporary file was left.
        QCOMPARE(filesIn(dir.path()), (QStringList{QFileInfo(target).fileName(), QFileInfo(target).fileName() + ".sha256"}));
        const QByteArray first = readFile(target);

        runSql(n, "UPDATE T_CORE_A SET NAME = ? WHERE ID = ?", {"改过", "A2"});
        DbBackup::backup(n, target);
        QCOMPARE(filesIn(dir.path()), (QStringList{QFileInfo(target).fileName(), QFileInfo(target).fileName() + ".sha256"}));
        QVERIFY(readFile(target) != first);
        // Taken after the second backup and before the changes below, so it is what the restore
        // has to reproduce.
        const QStringList atBackup = rowsOf(n);

        // A row removed, a row added and a table dropped: a restore that merely merged its rows
        // into the live database would leave A9 behind.
        runSql(n, "DELETE FROM T_CORE_A WHERE ID = ?", {"A1"});
        runSql(n, "INSERT INTO T_CORE_A (ID, NAME) VALUES (?, ?)", {"A9", "later"});
        runSql(n, "DROP TABLE T_CORE_B");

        // T_CORE_B is gone from the live database by now, so validation passes only if it looks
        // for the core tables in the file.
        DbBackup::validate(n, target, kTables);
        DbBackup::restore(n, target, kTables);
        QVERIFY(DbRegistry::isOpen(n));
        QCOMPARE(rowsOf(n), atBackup);
        // Spelled out as well, so that the first backup's name for A2, "二号楼", cannot pass for the
        // second's.
        QCOMPARE(rowsOf(n), (QStringList{"A1=万科 'one'", "A2=改过"}));
        QSqlQuery q = runSql(n, "SELECT A_ID FROM T_CORE_B WHERE ID = 1");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("A1"));
        // The restored database takes writes, and its key constraints hold.
        runSql(n, "INSERT INTO T_CORE_A (ID, NAME) VALUES (?, ?)", {"A3", "new"});
        QVERIFY_THROWS_EXCEPTION(DbError, runSql(n, "INSERT INTO T_CORE_A (ID, NAME) VALUES (?, ?)", {"A1", "dup"}));
        // Scratch databases used by a restore carry the database's name plus a suffix; none may
        // remain.
        if (db.backend() == Backend::PostgreSQL)
            QCOMPARE(pgDatabasesLike(db.conn().database + "_"), 0);
        QCOMPARE(filesIn(dir.path()), (QStringList{QFileInfo(target).fileName(), QFileInfo(target).fileName() + ".sha256"}));
    }

    // Files that are not a backup of ours are refused before anything is
    // touched; the database and its connection stay as they were.
    void refused_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QString>("kind");
        addBackendTable([](const BackendRow &row) {
            for (const char *k : {"text file", "empty file", "missing file", "folder", "core table missing",
                                  "truncated backup", "end cut off", "other backend's backup", "the open database"}) {
                // Only an SQLite database is itself a file that could be picked, so SQLite gets
                // nine kinds and PostgreSQL eight.
                if (QByteArray(k) == "the open database" && row.backend != Backend::SQLite)
                    continue;
                row(k) << QString(k);
            }
        });
    }
    void refused()
    {
        QFETCH(QString, kind);
        const Backend backend = currentBackend();
        ScratchDb db(backend);
        const QString n = db.name();
        makeFixture(n);
        const QStringList before = rowsOf(n);
        QTemporaryDir dir;
        // Nothing exists at this path yet; the branches below create the file or point the
        // variable elsewhere.
        QString file = dir.filePath("chosen");

        if (kind == "text file") {
            writeFile(file, "backup database VelmoraDataBase to disk='x'\n这不是备份文件\n");
        } else if (kind == "empty file") {
            writeFile(file, {});
        } else if (kind == "missing file") {
            file = dir.filePath("nothing here");
        } else if (kind == "folder") {
            file = dir.path();
        } else if (kind == "core table missing") {
            // The second database lives only inside this branch; its backup file stays for the
            // restore below.
            ScratchDb other(backend, "OTHER");
            makeFixture("OTHER", false);
            DbBackup::backup("OTHER", file);
        } else if (kind == "truncated backup") {
            DbBackup::backup(n, file);
            const QByteArray whole = readFile(file);
            writeFile(file, whole.left(whole.size() / 2));
            QFile::remove(DbBackup::digestPath(file)); // the file's own checks, as for a copy made elsewhere
        } else if (kind == "end cut off") {
            DbBackup::backup(n, file);
            const QByteArray whole = readFile(file);
            // Losing just 20 bytes keeps the start and nearly all the content intact, so a look at
            // the beginning of the file is not enough to refuse it.
            writeFile(file, whole.left(whole.size() - 20));
            QFile::remove(DbBackup::digestPath(file));
        } else if (kind == "other backend's backup") {
            if (backend == Backend::SQLite) {
                // The length 13 is given because the bytes contain a zero: without it QByteArray
                // would stop there and keep only 7. The filler brings the file to 413 bytes.
                writeFile(file, QByteArray("PGDMP\x01\x0e\x00\x04\x08\x01\x01\x01", 13) + QByteArray(400, 'x'));
            } else {
                ScratchDb other(Backend::SQLite, "OTHER");
                makeFixture("OTHER");
                DbBackup::backup("OTHER", file);
            }
        } else if (kind == "the open database") {
            // The source and the target of the restore are then the same file.
            file = db.conn().filePath;
        }

        try {
            DbBackup::restore(n, file, kTables);
            QFAIL("the restore was not refused");
        } catch (const BackupError &e) {
            QCOMPARE(int(e.kind()), int(BackupError::Kind::NotABackup));
            // The error itself has to say that the database was left alone; the checks after the
            // catch confirm it.
            QVERIFY(e.databaseIntact());
            QCOMPARE(BackupText::restoreFailed(e.kind()),
                     QString("数据库恢复过程发生错误,发生错误的原因可能是：\n1.有其他人员运行本软件。\n2.用于恢复数据库的文件是错误的。"));
        }
        QVERIFY(DbRegistry::isOpen(n));
        QCOMPARE(rowsOf(n), before);
        // The row list covers only T_CORE_A, so this makes sure the other table is still there
        // too.
        runSql(n, "SELECT COUNT(*) FROM T_CORE_B");
        if (backend == Backend::PostgreSQL)
            QCOMPARE(pgDatabasesLike(db.conn().database + "_"), 0);
    }

    // A damaged SQLite page is found by the quick check.
    void damagedSqliteFile()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        makeFixture(n);
        // Enough rows to spread the table over several pages; with the two from the fixture they
        // make the 302 counted at the end.
        for (int i = 0; i < 300; ++i)
            runSql(n, "INSERT INTO T_CORE_A (ID, NAME) VALUES (?, ?)", {QString("X%1").arg(i), QString(30, 'n')});
        QTemporaryDir dir;
        const QString file = dir.filePath("b");
        DbBackup::backup(n, file);
        QByteArray bytes = readFile(file);
        // Guarantees pages to damage beyond the first, taking a page as 4096 bytes. The first page
        // is spared so that the file still begins as an SQLite database.
        QVERIFY(bytes.size() > 4 * 4096);
        // Scribble over the page headers of every page after the first.
        for (qsizetype page = 4096; page + 16 < bytes.size(); page += 4096)
            bytes.replace(page, 12, QByteArray(12, '\x7f'));
        writeFile(file, bytes);
        QVERIFY_THROWS_EXCEPTION(BackupError, DbBackup::validate(n, file, kTables));
        QVERIFY_THROWS_EXCEPTION(BackupError, DbBackup::restore(n, file, kTables));
        QCOMPARE(rowsOf(n).size(), 302);
    }

    // While another session uses the PostgreSQL database it is not replaced;
    // the scratch copy is dropped again.
    void otherUsersConnected()
    {
        if (!backends().contains(Backend::PostgreSQL))
            QSKIP("VELMORA_TEST_PG not set");
        ScratchDb db(Backend::PostgreSQL);
        const QString n = db.name();
        makeFixture(n);
        QTemporaryDir dir;
        const QString file = dir.filePath("b");
        DbBackup::backup(n, file);
        // Leaves one live row against two in the backup, so the row count tells whether a restore
        // happened.
        runSql(n, "DELETE FROM T_CORE_A WHERE ID = ?", {"A1"});
        const QStringList before = rowsOf(n);

        // A second connection from the same process counts as another user to the server.
        DbRegistry::open("SECOND_WORKSTATION", db.conn());
        try {
            DbBackup::restore(n, file, kTables);
            QFAIL("the restore was not refused");
        } catch (const BackupError &e) {
            QCOMPARE(int(e.kind()), int(BackupError::Kind::OtherUsers));
            // This text blames the system as its second cause, where the one for NotABackup blames
            // the chosen file.
            QCOMPARE(BackupText::restoreFailed(e.kind()),
                     QString("数据库恢复过程发生错误,发生错误的原因可能是：\n1.有其他人员运行本软件。\n2.系统错误的。"));
        }
        DbRegistry::close("SECOND_WORKSTATION");
        QVERIFY(DbRegistry::isOpen(n));
        QCOMPARE(rowsOf(n), before);
        QCOMPARE(pgDatabasesLike(db.conn().database + "_"), 0);

        // The same call with the same file succeeds once the other session is gone, so the refusal
        // came from that session alone.
        DbBackup::restore(n, file, kTables);
        QCOMPARE(rowsOf(n).size(), 2);
    }

    // Another workstation writing to the SQLite file: the copy waits, gives up,
    // and the database keeps the other workstation's data and its own.
    void sqliteOtherWriter()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        makeFixture(n);
        QTemporaryDir dir;
        const QString file = dir.filePath("b");
        DbBackup::backup(n, file);

        DbRegistry::open("SECOND_WORKSTATION", db.conn());
        beginTransaction("SECOND_WORKSTATION");
        // The uncommitted insert holds SQLite's write lock until the commit below, so the restore
        // has to run before that commit.
        runSql("SECOND_WORKSTATION", "INSERT INTO T_CORE_A (ID, NAME) VALUES (?, ?)", {"W2", "second"});
        // The timeout belongs to a connection, so it is set on the one being restored and not on
        // the writer.
        runSql(n, "PRAGMA busy_timeout = 100"); // the wait for the lock, short for the test
        try {
            DbBackup::restore(n, file, kTables);
            QFAIL("the restore was not refused");
        } catch (const BackupError &e) {
            QCOMPARE(int(e.kind()), int(BackupError::Kind::OtherUsers));
        }
        // The commit must still succeed after the failed restore, and W2 then appears beside the
        // two original rows.
        commitTransaction("SECOND_WORKSTATION");
        DbRegistry::close("SECOND_WORKSTATION");
        QCOMPARE(rowsOf(n), (QStringList{"A1=万科 'one'", "A2=二号楼", "W2=second"}));
    }

    // A backup that fails half way leaves the earlier file of the same name as
    // it was and no partial file behind.
    void failedBackupKeepsEarlierFile()
    {
        if (!backends().contains(Backend::PostgreSQL))
            QSKIP("VELMORA_TEST_PG not set");
        ScratchDb db(Backend::PostgreSQL);
        makeFixture(db.name());
        QTemporaryDir dir;
        const QString target = dir.filePath("backup");
        writeFile(target, "the earlier backup");

        QTemporaryDir bin;
        const QString fake = bin.filePath("pg_dump");
        // Writes part of an archive, then fails as a full disk would.
        writeFile(fake, "#!/bin/sh\nwhile [ $# -gt 0 ]; do if [ \"$1\" = --file ]; then f=$2; fi; shift; done\n"
                        "printf 'PGDMP partial' > \"$f\"\necho 'pg_dump: error: could not write: No space left on device' >&2\n"
                        "exit 1\n");
        QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The variable applies to the whole process, so both ways out of the try unset it;
        // otherwise later tests would run the fake pg_dump. On the success path that comes before
        // QFAIL, which returns at once.
        qputenv("VELMORA_PG_BINDIR", bin.path().toLocal8Bit());
        try {
            DbBackup::backup(db.name(), target);
            qunsetenv("VELMORA_PG_BINDIR");
            QFAIL("the failed backup reported success");
        } catch (const BackupError &e) {
            qunsetenv("VELMORA_PG_BINDIR");
            QCOMPARE(int(e.kind()), int(BackupError::Kind::Failed));
            // What the tool wrote to its error output has to reach the caller.
            QVERIFY(e.detail().contains("No space left"));
        }
        QCOMPARE(readFile(target), QByteArray("the earlier backup"));
        QCOMPARE(filesIn(dir.path()), QStringList{"backup"});
    }

    // Partial copies of a backup that was cut off (the program killed half
    // way) are removed by the next backup; one that another backup is still
    // writing (it holds its lock) is left alone.
    void leftoversRemoved_data() { addBackendRows(); }
    void leftoversRemoved()
    {
        ScratchDb db(currentBackend());
        makeFixture(db.name());
        QTemporaryDir dir;
        // Covers bare partial files and SQLite's side files, including some whose main file is
        // missing; kept.txt shows that other files are spared.
        for (const char *name : {".velmora-backup-Ab3xYz", ".velmora-backup-Ab3xYz-journal", ".velmora-backup-Q9q9q9-wal",
                                 ".velmora-backup-Q9q9q9-shm", ".velmora-backup-Busy01", "kept.txt"})
            writeFile(dir.filePath(name), "partial");
        QFile busy(dir.filePath(".velmora-backup-Busy01"));
        QVERIFY(busy.open(QIODevice::ReadOnly));
        // A flock lock belongs to the open file, not to the process, so the backup's own attempt
        // to lock it conflicts although both run in this process.
        QCOMPARE(::flock(busy.handle(), LOCK_EX | LOCK_NB), 0);

        const QString target = dir.filePath("backup");
        DbBackup::backup(db.name(), target);
        QCOMPARE(filesIn(dir.path()), (QStringList{".velmora-backup-Busy01", "backup", "backup.sha256", "kept.txt"}));
        busy.close();
        DbBackup::validate(db.name(), target, kTables);
    }

    // The SQLite backup is one self-contained file in the plain journal mode,
    // though the live database writes ahead into its log: the latest commits,
    // still only in the log, are in it.
    void sqliteBackupIsOneFile()
    {
        ScratchDb db(Backend::SQLite);
        const QString n = db.name();
        makeFixture(n);
        // Without write-ahead logging the rest of the test would prove nothing.
        QCOMPARE(valueOf(n, "PRAGMA journal_mode"), QString("wal"));
        runSql(n, "UPDATE T_CORE_A SET NAME = ? WHERE ID = ?", {"只在日志里", "A2"});
        QVERIFY(QFileInfo(db.conn().filePath + "-wal").size() > 0);

        QTemporaryDir dir;
        const QString target = dir.filePath("backup");
        DbBackup::backup(n, target);
        QCOMPARE(filesIn(dir.path()), (QStringList{"backup", "backup.sha256"}));
        const QByteArray header = readFile(target).left(20);
        QCOMPARE(int(header.at(18)), 1); // written and read in the rollback-journal mode
        QCOMPARE(int(header.at(19)), 1);

        // Restoring into a different database shows that the updated name came from the backup
        // file and not from the source's log.
        ScratchDb other(Backend::SQLite, "OTHER");
        makeFixture("OTHER");
        DbBackup::restore("OTHER", target, kTables);
        QCOMPARE(rowsOf("OTHER"), (QStringList{"A1=万科 'one'", "A2=只在日志里"}));
        QCOMPARE(filesIn(dir.path()), (QStringList{"backup", "backup.sha256"}));
    }

    void backupIntoMissingFolder_data() { addBackendRows(); }
    void backupIntoMissingFolder()
    {
        ScratchDb db(currentBackend());
        makeFixture(db.name());
        QTemporaryDir dir;
        // The folder "gone" is never made; a backup has to report that instead of succeeding.
        const QString target = dir.filePath("gone/backup");
        QVERIFY_THROWS_EXCEPTION(BackupError, DbBackup::backup(db.name(), target));
        QVERIFY(!QFile::exists(target));
    }
};

VELMORA_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
