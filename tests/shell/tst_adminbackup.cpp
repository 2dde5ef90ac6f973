// Backup and restore from the menu: the backup folder setting, the questions,
// round trips on both backends, and files refused with the database intact.
#include "AdminFixture.h"
#include "BackupUnit.h"
#include "DMUnit.h"
#include "DbBackup.h"
#include "DirOpenFormUnit.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace velmora;
using namespace velmora::test;

namespace {

const QString kDb = QString::fromLatin1(kMainDatabaseName);

// The users as id=name in id order, for example "A01=管理员". The tests compare this list before and
// after a restore to see whether the data changed.
QStringList usersOf()
{
    QSqlQuery q = runSql(kDb, "SELECT USE_ID, USE_NAME FROM SYS_USER_TABLE ORDER BY USE_ID");
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + "=" + q.value(1).toString();
    return out;
}

// Hidden files count too, so a leftover with a leading dot would show. Names come sorted, which
// puts a backup before its digest, whose name is the same plus ".sha256".
QStringList filesIn(const QString &dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden); }

// A question as the prompt service records it.
QString asked(const QString &q) { return q + " ?"; }

// PostgreSQL backups need both pg_dump and pg_restore; pgTool gives an empty path for one it
// cannot find. SQLite needs no outside program.
bool toolsFor(Backend b)
{
    return b == Backend::SQLite || (!DbBackup::pgTool("pg_dump").isEmpty() && !DbBackup::pgTool("pg_restore").isEmpty());
}

} // namespace

// Each test queues the answers to the questions and the results of the dialogs, calls the backup
// or restore function, and then compares the recorded prompts, the files in the folder and the
// user rows. The queues must be filled before the call, in the order in which the program asks.
class TestAdminBackup : public QObject {
    Q_OBJECT
private slots:
    // The lowest hashing cost keeps the many added users from slowing the tests down.
    void initTestCase() { PasswordHash::setCost(PasswordHash::Cost::Minimum); }
    void init()
    {
        startWindowTest();
        // Without this a folder stored by an earlier test would be offered, and the tests that
        // expect none would ask other questions.
        Settings::remove(kBackupFolderValue);
        // The backup's file name contains date and time, so the clock stands still to make the
        // name predictable.
        setWorkstationClock([] { return QDateTime(QDate(2026, 3, 4), QTime(9, 5, 30)); });
    }
    // An empty function removes the fixed clock again.
    void cleanup() { setWorkstationClock({}); }

    // Backup into the stored folder, change the data, restore the file: the
    // data of the backup is back and the program goes on connected.
    void roundTrip_data() { addBackendRowsWithMixedCaseName(); }
    void roundTrip()
    {
        if (!toolsFor(currentBackend()))
            QSKIP("PostgreSQL client tools not installed");
        ScratchDb db(currentFreshParams());
        createSchema(kDb);
        addAdminUser(kDb, "A01", "管理员", "x", true);
        addAdminUser(kDb, "B02", "李四", "y", false);
        // The slash cannot stand in a file name; the expected name below has an underscore in its
        // place.
        G().CompanyName = "鑫源/地产";
        QTemporaryDir dir;
        Settings::writeString(kBackupFolderValue, dir.path() + "/");

        // The first yes is for the backup itself, the second for the stored folder.
        prompts().answers({true, true});
        QVERIFY(BackupDatabase(kDb));
        // Made from the company name, a fixed text, the date and the time to the minute. 09:05:30
        // becomes 09.05, so the seconds do not count.
        const QString file = dir.path() + "/鑫源_地产Tessalnet2026-03-04 09.05备份文件";
        QCOMPARE(prompts().texts(), (QStringList{asked(kAskBackup), asked("是否备份文件保存到:\n" + dir.path() + "/"),
                                                 kMsgBackupDone + file}));
        QCOMPARE(filesIn(dir.path()), (QStringList{QFileInfo(file).fileName(), QFileInfo(file).fileName() + ".sha256"}));
        const QStringList atBackup = usersOf();

        // One row goes and another comes, so the restore has to bring B02 back and also remove
        // C03. Merging the backup into the present data would leave C03 and fail the comparison.
        runSql(kDb, "DELETE FROM SYS_USER_TABLE WHERE USE_ID = 'B02'");
        addAdminUser(kDb, "C03", "王五", "z", false);
        QVERIFY(usersOf() != atBackup);

        // Drops the prompts of the backup, so that the list compared below holds those of the
        // restore alone.
        prompts().clear();
        chooseFile(file);
        prompts().answers({true, true});
        // The function passed in is for the case that the program cannot go on; a successful
        // restore must not call it.
        QVERIFY(RestoreDatabase(kDb, [] { QFAIL("the program must go on"); }));
        QCOMPARE(prompts().texts(),
                 (QStringList{asked(kAskRestore),
                              asked("如果进行恢复操作，备份文件以后进行的数据库操作的数据会丢失，是否用文件：\"" + file + "\" 恢复数据库"),
                              kMsgRestoreDone}));
        QVERIFY(DbRegistry::isOpen(kDb));
        QCOMPARE(usersOf(), atBackup);
        addAdminUser(kDb, "D04", "赵六", "w", false); // the restored database takes writes
    }

    // A second backup within the same minute replaces the first; a failed one
    // would have kept it (the engine writes a temporary file first).
    void sameMinuteReplaces()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        QTemporaryDir dir;
        Settings::writeString(kBackupFolderValue, dir.path() + "/");
        prompts().answers({true, true});
        QVERIFY(BackupDatabase(kDb));
        addAdminUser(kDb, "B02", "李四", "y", false);
        // The first backup used up its two answers, so the second needs its own.
        prompts().answers({true, true});
        QVERIFY(BackupDatabase(kDb));
        // The fixed clock gives both backups the same name. A second name or a temporary file left
        // behind would raise the count.
        QCOMPARE(filesIn(dir.path()).size(), 2); // the backup and its digest
    }

    // A backup changed by one byte after it was made is refused before anything is asked or
    // touched; one without its digest (made elsewhere) is restored only after a question.
    void digestChecked_data() { addBackendRowsWithMixedCaseName(); }
    void digestChecked()
    {
        if (!toolsFor(currentBackend()))
            QSKIP("PostgreSQL client tools not installed");
        ScratchDb db(currentFreshParams());
        createSchema(kDb);
        addAdminUser(kDb, "A01", "管理员", "x", true);
        QTemporaryDir dir;
        Settings::writeString(kBackupFolderValue, dir.path() + "/");
        prompts().answers({true, true});
        QVERIFY(BackupDatabase(kDb));
        // The first name in sorted order is the backup, the second its digest.
        const QString file = dir.filePath(filesIn(dir.path()).first());
        QCOMPARE(DbBackup::checkDigest(file), DbBackup::DigestCheck::Matches);
        // A row added after the backup makes a restore visible: the backup holds one user, the
        // database now two.
        addAdminUser(kDb, "B02", "李四", "y", false);
        const QStringList before = usersOf();

        QByteArray bytes;
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        // Flips the lowest bit of the middle byte, for example 0x41 to 0x40 at index 2048 of 4096
        // bytes. The size stays the same, so only a check of the content can notice it.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        const QString changed = dir.filePath("changed");
        {
            QFile f(changed);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        // The changed copy gets the original's digest under its own name. Without it the file
        // would count as one without a digest, which leads to a question and not to a refusal.
        QVERIFY(QFile::copy(DbBackup::digestPath(file), DbBackup::digestPath(changed)));
        prompts().clear();
        chooseFile(changed);
        // More yes answers than needed: if the restore went on past the digest check, the
        // questions would not stop it and the comparisons below would fail.
        prompts().answers({true, true, true});
        QVERIFY(!RestoreDatabase(kDb, [] { QFAIL("the program must go on"); }));
        QCOMPARE(prompts().texts(), (QStringList{asked(kAskRestore), BackupText::restoreFailed(BackupError::Kind::Altered)}));
        QCOMPARE(usersOf(), before);

        // From here on the unchanged backup is used, but with its digest gone.
        QVERIFY(QFile::remove(DbBackup::digestPath(file)));
        prompts().clear();
        chooseFile(file);
        // Yes to restoring, no to going on without a digest.
        prompts().answers({true, false});
        QVERIFY(!RestoreDatabase(kDb));
        QCOMPARE(prompts().texts(), (QStringList{asked(kAskRestore), asked(BackupText::askWithoutDigest())}));
        QCOMPARE(usersOf(), before);
        prompts().clear();
        chooseFile(file);
        // The third yes is for the warning about data entered since the backup, which comes in
        // addition to the two questions above.
        prompts().answers({true, true, true});
        QVERIFY(RestoreDatabase(kDb, [] { QFAIL("the program must go on"); }));
        // B02 was added after the backup, so a real restore has removed it.
        QVERIFY(usersOf() != before);
    }

    // A file that is not a backup is refused before anything changes; the
    // program goes on with its database and says why.
    void refusedFile_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<QByteArray>("content");
        // The row function has already filled the backend column, so only the content follows
        // here.
        addBackendTable([](const BackendRow &row) {
            row("text file") << QByteArray("这不是备份文件\nhello\n");
            row("empty file") << QByteArray();
        });
    }
    void refusedFile()
    {
        QFETCH(int, backend);
        QFETCH(QByteArray, content);
        if (!toolsFor(Backend(backend)))
            QSKIP("PostgreSQL client tools not installed");
        ScratchDb db{Backend(backend)};
        createSchema(kDb);
        addAdminUser(kDb, "A01", "管理员", "x", true);
        const QStringList before = usersOf();
        QTemporaryDir dir;
        const QString file = dir.path() + "/notes.txt";
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Recorded in a flag and checked after the call, since the function must not run for a
        // refused file.
        bool ended = false;
        chooseFile(file);
        prompts().answers({true, true, true});
        QVERIFY(!RestoreDatabase(kDb, [&] { ended = true; }));
        QVERIFY(!ended);
        // Only the last prompt is compared; how many questions come before the refusal is left
        // open here.
        QCOMPARE(prompts().last(), BackupText::restoreFailed(BackupError::Kind::NotABackup));
        QVERIFY(DbRegistry::isOpen(kDb));
        QCOMPARE(usersOf(), before);
    }

    // Refusals before anything is done.
    void restoreRefusals()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        // A no to the first question ends the restore before a file is chosen.
        prompts().answers({false});
        QVERIFY(!RestoreDatabase(kDb));
        QCOMPARE(prompts().texts(), QStringList{asked(kAskRestore)});
        prompts().clear();
        // An empty name stands for a cancelled file dialog. This ends the restore without a
        // further message, so the prompts are the same as after a no.
        chooseFile(QString());
        prompts().answers({true});
        QVERIFY(!RestoreDatabase(kDb));
        QCOMPARE(prompts().texts(), QStringList{asked(kAskRestore)});
    }

    // Without a connection that can be made, nothing is asked.
    void cannotConnect()
    {
        // Both ways to a database are cut: the open connection is closed and the stored server
        // name is emptied, so no new one can be made.
        DbRegistry::close(kDb);
        Settings::writeString("VelmoraServerName", "");
        QVERIFY(!BackupDatabase(kDb));
        QCOMPARE(prompts().texts(), QStringList{kMsgCannotConnectDb});
        prompts().clear();
        QVERIFY(!RestoreDatabase(kDb));
        QCOMPARE(prompts().texts(), QStringList{kMsgCannotConnectDb});
    }

    // The folder: missing, refused, cancelled.
    void folderMissing()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        QTemporaryDir dir;
        const QString gone = dir.path() + "/gone/";
        Settings::writeString(kBackupFolderValue, gone);
        // The second yes accepts the stored folder. That it is missing shows only afterwards, and
        // the backup then ends with a message and offers no other folder.
        prompts().answers({true, true});
        QVERIFY(!BackupDatabase(kDb));
        // The message names the folder without the trailing slash that the setting has.
        QCOMPARE(prompts().last(), "指定保存数据备份文件的路径是:" + dir.path() + "/gone\n此路径不存在,不能保存数据备份文件");
        QVERIFY(filesIn(dir.path()).isEmpty());
    }

    void folderRefusedAsksForAnother()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        QTemporaryDir oldDir, newDir;
        Settings::writeString(kBackupFolderValue, oldDir.path() + "/");
        chooseDirectory(newDir.path());
        // Yes to the backup, no to the stored folder. The refusal opens the chooser, and the
        // folder picked there is used at once and stored for the next backup.
        prompts().answers({true, false});
        QVERIFY(BackupDatabase(kDb));
        QCOMPARE(Settings::readString(kBackupFolderValue), newDir.path() + "/");
        QCOMPARE(filesIn(newDir.path()).size(), 2); // the backup and its digest
        QVERIFY(filesIn(oldDir.path()).isEmpty());
    }

    void chooserCancelledAtFirstBackup()
    {
        ScratchDb db(Backend::SQLite);
        createSchema(kDb);
        chooseDirectory(QString());
        // One answer is enough: init removed the stored folder, so there is none to confirm and
        // the chooser opens directly.
        prompts().answers({true});
        QVERIFY(!BackupDatabase(kDb));
        QCOMPARE(prompts().last(), kMsgNoBackupFolder);
        QVERIFY(Settings::readString(kBackupFolderValue).isEmpty());
    }

    void chooseBackupFolder_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("ask");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("chosen"); // "-": chooser not run; "": cancelled; "new": a new folder
        QTest::addColumn<QString>("result"); // "old", "new" or ""
        QTest::addColumn<QString>("message");
        // The %1 is filled in by the test, because the temporary folder has no name yet when the
        // rows are built.
        const QString gone = "指定保存数据备份文件的路径是:%1\n此路径不存在,";
        QTest::newRow("exists") << true << false << QList<bool>{} << "-" << "old" << "";
        // With ask false a missing folder ends in a message straight away; with ask true a
        // question comes first and a yes leads to the chooser.
        QTest::newRow("missing, no asking") << false << false << QList<bool>{} << "-" << "" << gone + "不能保存数据备份文件";
        QTest::newRow("missing, refused") << false << true << QList<bool>{false} << "-" << ""
                                          << "没有指定新的保存数据备份文件的路径\n不能备份数据";
        QTest::newRow("missing, chooser cancelled") << false << true << QList<bool>{true} << "" << ""
                                                    << "没有指定新的保存数据备份文件的路径\n不能备份数据";
        QTest::newRow("missing, new chosen") << false << true << QList<bool>{true} << "new" << "new" << "";
    }
    void chooseBackupFolder()
    {
        QFETCH(bool, exists);
        QFETCH(bool, ask);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, chosen);
        QFETCH(QString, result);
        QFETCH(QString, message);
        QTemporaryDir base, other;
        const QString folder = exists ? base.path() + "/" : base.path() + "/missing/";
        for (bool a : answers)
            prompts().answer(a);
        // For "-" nothing is queued, as the chooser is not expected to open.
        if (chosen != "-")
            chooseDirectory(chosen == "new" ? other.path() : QString());
        const QString got = ChooseBackupFolder(kBackupFolderValue, folder, ask);
        const QString expected = result == "old" ? folder : result == "new" ? other.path() + "/" : QString();
        QCOMPARE(got, expected);
        if (!message.isEmpty()) {
            QString m = message;
            // The argument is set only where the text has a place for it; QString::arg warns when
            // there is none.
            if (m.contains("%1"))
                m = m.arg(base.path() + "/missing");
            QCOMPARE(prompts().last(), m);
        }
        if (result == "new")
            QCOMPARE(Settings::readString(kBackupFolderValue), other.path() + "/");
    }

    // The directory chooser and the restore's file dialog open in the stored
    // backup folder, else (none stored, or gone) in the documents folder.
    void pickersStartFolder_data()
    {
        QTest::addColumn<QString>("stored"); // "dir": an existing folder; "gone": a missing one
        QTest::newRow("stored folder") << "dir";
        QTest::newRow("stored folder gone") << "gone";
        QTest::newRow("none stored") << "";
    }
    void pickersStartFolder()
    {
        QFETCH(QString, stored);
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // The documents folder may not exist where the tests run, and a dialog could not open in a
        // missing folder.
        QVERIFY(QDir().mkpath(documents));
        // If both were the same folder, a dialog that merely opened in the current directory would
        // pass as correct.
        QVERIFY(QDir(documents).absolutePath() != QDir::currentPath());
        QTemporaryDir dir;
        if (!stored.isEmpty())
            Settings::writeString(kBackupFolderValue, stored == "dir" ? dir.path() + "/" : dir.path() + "/gone/");
        const QString expected = stored == "dir" ? dir.path() : documents;

        QString fileDialogAt, chooserAt;
        // The function stands in for the user: it notes where the dialog opened and cancels it.
        DialogRunner::push([&](QDialog *d) {
            fileDialogAt = qobject_cast<QFileDialog *>(d)->directory().absolutePath();
            return int(QDialog::Rejected);
        });
        QVERIFY(ChooseRestoreFile().isEmpty());
        QCOMPARE(fileDialogAt, expected);

        // The folder chooser of the backup, run when the stored folder is refused or missing.
        DialogRunner::push([&](QDialog *d) {
            chooserAt = static_cast<TDirOpenForm *>(d)->currentDirectory();
            return int(QDialog::Rejected);
        });
        // Refuses the stored folder where one is offered, which brings up the chooser.
        prompts().answers({false});
        QVERIFY(ReadBackupFolder(kBackupFolderValue, true).isEmpty());
        QCOMPARE(chooserAt, expected);
    }

    // The chooser: OK with an empty edit stays open; the directory gets its separator.
    void directoryChooser()
    {
        TDirOpenForm form;
        form.Edit1->clear();
        form.Button_okClick();
        QCOMPARE(prompts().last(), QString("必须选择一个目录"));
        // Zero is the result of a dialog not accepted, so the OK click did not close the form.
        QCOMPARE(form.result(), 0);
        // Blanks around the path are dropped and the separator is added.
        form.Edit1->setText("  /tmp  ");
        QCOMPARE(form.chosenDirectory(), QString("/tmp/"));
        // The root path already ends with its separator and must not get a second one.
        form.setDirectory(QDir::rootPath());
        QCOMPARE(form.Edit1->text(), QDir::rootPath());
        TOpenDirDialog d;
        d.StoreCaption = true;
        DialogRunner::push([](QDialog *dlg) {
            // QCOMPARE leaves the enclosing function with a plain return when it fails. The outer
            // function returns an int, so the check sits in an inner one that returns nothing.
            [&] { QCOMPARE(dlg->windowTitle(), QString("选择要存放的目录")); }();
            dlg->findChild<QLineEdit *>("Edit1")->setText("/var");
            return int(QDialog::Accepted);
        });
        QVERIFY(d.Execute());
        QCOMPARE(d.Directory, QString("/var/"));
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so its moc output has to be included
// below.
VELMORA_TEST_MAIN(TestAdminBackup)
#include "tst_adminbackup.moc"
