/*
 * Runs the program's start-up from reading the connection settings, through connecting to or
 * creating the database, to the hand-over to the main window, and checks how it ends. A test first
 * sets the scene with prepareStart, hooks, dialog scripts and prompt answers, then calls
 * runStartup or one step of it, and last compares the recorded prompts, the globals in G(), the
 * stored settings and the database. Scripts and answers must be queued before the call, because
 * the dialogs and questions come up inside it. Globals, prompts and hooks are shared by the whole
 * process, so a test that starts twice resets them in between. Server-name parsing and the
 * connection dialog are also tested on their own.
 */
#include "ShellTestSupport.h"
#include "CreateDataBaseUnit.h"
#include "SchemaUnit.h"
#include "StartUpUnit.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace velmora;
using namespace velmora::test;

namespace {

// The values pass through the data table as int and are cast back in startupEnds(), whose switch
// sets up the case. A new value needs a row in startupEnds_data() and a branch in that switch;
// some values are tested again after the run for extra checks or tidying.
enum Scenario {
    SettingsKeyUnavailable,
    NoServerNameCancelled,
    NoServerNameEntered,
    ServerDoesNotResolve,
    ServerUnreachable,
    UnreachableNewSettingsSaved,
    UserAnswersNo,
    NoRightToCreate,
    DatabaseBlocked,
    CreationFails,
    ServerDateDiffers,
};

// The fixed end of the date notice. startupEnds() puts the two dates in front of it and compares
// the whole text, so a change of wording in the program must be made here too.
const QString kDateNoticeTail = QStringLiteral("服务器系统日期与本机系统日期不同，本软件中保存数据的日期以服务器系统日期为依据");

// Blocks the settings file: a folder where the file should be.
void blockSettingsFile()
{
    // The path is taken first, because the file must be gone before mkpath can make a folder of
    // the same name. A folder cannot be opened as a file, so reading and writing the settings both
    // fail from then on.
    const QString file = Settings::open()->fileName();
    QFile::remove(file);
    QDir().mkpath(file);
}

// QDir acts on a folder only: where the path holds an ordinary settings file, or nothing, this
// does nothing. That is why cleanup() can call it after tests that blocked nothing.
void unblockSettingsFile() { QDir(Settings::open()->fileName()).removeRecursively(); }

// The process id keeps two test runs on one server from sharing a role. It stays the same within a
// run, so cleanup() finds the role that a scenario made.
QString noCreateRole() { return QStringLiteral("vt_nocreate_%1").arg(QCoreApplication::applicationPid()); }

// Runs one statement on the test server, outside the database under test. VELMORA_TEST_PG must be
// set: cleanup() checks it first, and the other caller is a row added for the server backend
// alone.
void runOnMaintenance(const QString &sql)
{
    ConnectionParams admin = ConnectionParams::fromPgConnString(qEnvironmentVariable("VELMORA_TEST_PG"));
    // Roles belong to the whole server, so the statement can run from the maintenance database,
    // which is there whether or not the target database exists.
    admin.database = QStringLiteral("postgres");
    DbRegistry::open(QStringLiteral("PGADMIN"), admin);
    ExecSQL(QStringLiteral("PGADMIN"), sql);
    // Closed at once, so that the name is free for the next call and no session is left open on
    // the server.
    DbRegistry::close(QStringLiteral("PGADMIN"));
}

// A dialog script that presses 关闭, counting the dialogs it saw.
DialogRunner::Script closeDialog(int *shown)
{
    // The counter is held by pointer, so it must outlive the run that plays the script. The click
    // ends the dialog before result() is read, and that result is what the script hands back as
    // the dialog's outcome.
    return [shown](QDialog *d) {
        ++*shown;
        d->findChild<QPushButton *>(QStringLiteral("Button_Close"))->click();
        return d->result();
    };
}

// A dialog script that types a target's server, user and password and presses 确定. The target is
// copied into the script, so later changes to the caller's variable do not reach the dialog.
DialogRunner::Script fillDialog(int *shown, const StartTarget &t)
{
    return [shown, t](QDialog *d) {
        ++*shown;
        // The edits are numbered out of order: 1 is the server, 3 the user and 2 the password.
        d->findChild<QLineEdit *>(QStringLiteral("KQEdit1"))->setText(t.server);
        d->findChild<QLineEdit *>(QStringLiteral("KQEdit3"))->setText(t.user);
        d->findChild<QLineEdit *>(QStringLiteral("KQEdit2"))->setText(t.password);
        d->findChild<QPushButton *>(QStringLiteral("Button_ok"))->click();
        return d->result();
    };
}

} // namespace

// The tests work on process-wide state, so none may rely on what another left behind: each
// prepares its own settings and target, and cleanup() takes the hooks away again.
class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every data row, also when a check in it failed and the rest of the
    // row was left out. So a hook, a pending dialog script or a blocked settings file does not
    // reach the next row.
    void cleanup()
    {
        unblockSettingsFile();
        injectCreationFailure(0);
        setMainStage({});
        DialogRunner::clear();
        setWorkstationClock({});
        setHostLookup({});
        // Without a test server there is no role to drop. IF EXISTS is needed because a single
        // scenario creates the role, while this runs after all of them.
        if (!qEnvironmentVariableIsEmpty("VELMORA_TEST_PG"))
            runOnMaintenance("DROP ROLE IF EXISTS " + noCreateRole());
    }

    // Every way start-up ends before the main window, and the first start that creates the database.
    void startupEnds_data()
    {
        // The backend column is filled by backendRow(name) itself, so the rows below stream their
        // values from the scenario on.
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("scenario");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("databaseAfter");
        const int settingsFailed = int(StartupEnd::SettingsFailed), connectFailed = int(StartupEnd::ConnectFailed),
                  finished = int(StartupEnd::Finished);
        // The question as the user sees it, with a blank and a question mark after the message
        // constant.
        const QString ask = kMsgAskCreateDatabase + " ?";
        addBackendTable([&](const BackendRow &backendRow) {
            // Gives back a pointer to the new row, so that each line can go on streaming its
            // columns into it.
            auto row = [&](const char *name) { return &backendRow(name); };
            *row("settings key unavailable") << int(SettingsKeyUnavailable) << QStringList{kMsgSettingsReadError}
                                             << settingsFailed << 0 << false;
            *row("no server name, dialog closed") << int(NoServerNameCancelled)
                                                  << QStringList{kMsgMustSetConnection, kMsgCannotOpenDatabase}
                                                  << settingsFailed << 1 << false;
            *row("no server name, dialog filled") << int(NoServerNameEntered)
                                                  << QStringList{kMsgMustSetConnection, ask, kMsgNoMainWindow}
                                                  << finished << 1 << true;
            *row("user answers No") << int(UserAnswersNo) << QStringList{ask, kMsgCannotConnect}
                                    << connectFailed << 1 << false;
            *row("creation fails") << int(CreationFails) << QStringList{ask, kMsgCreateError, kMsgCannotConnect}
                                   << connectFailed << 1 << false;
            *row("server date differs") << int(ServerDateDiffers) << QStringList{"date", kMsgNoMainWindow}
                                        << finished << 0 << true;
            // An embedded database has no server to miss and no login to refuse, so its own
            // failure is a blocked file. There databaseAfter is true although nothing was created:
            // the folder standing at the file's path counts as existing.
            if (backendRow.backend == Backend::SQLite) {
                *row("database file blocked") << int(DatabaseBlocked) << QStringList{kMsgCannotConnect}
                                              << connectFailed << 1 << true;
            } else {
                *row("server name does not resolve") << int(ServerDoesNotResolve) << QStringList{kMsgCannotConnect}
                                                     << connectFailed << 1 << false;
                *row("server unreachable by name and address") << int(ServerUnreachable)
                                                               << QStringList{kMsgCannotConnect} << connectFailed << 1 << false;
                *row("unreachable, new settings saved") << int(UnreachableNewSettingsSaved)
                                                        << QStringList{kMsgCannotConnect, kMsgRestartForSettings}
                                                        << connectFailed << 1 << false;
                *row("login may not create databases") << int(NoRightToCreate) << QStringList{kMsgCannotConnect}
                                                       << connectFailed << 1 << false;
            }
        });
    }

    // Sets up one scenario, runs the start-up once more or for the first time, and compares
    // prompts, end, exit code, dialog count and database with the row. Every scenario goes through
    // the same checks; the few extra ones follow behind an if.
    void startupEnds()
    {
        QFETCH(int, backend);
        QFETCH(int, scenario);
        QFETCH(QStringList, messages);
        QFETCH(int, end);
        QFETCH(int, dialogs);
        QFETCH(bool, databaseAfter);
        // The working target stays untouched in real, while t may get a wrong server or user
        // below. The checks after the run and the final drop need the one that can be reached.
        const StartTarget real = startTarget(Backend(backend));
        StartTarget t = real;
        int shown = 0;

        switch (Scenario(scenario)) {
        case SettingsKeyUnavailable:
            prepareStart(t);
            blockSettingsFile();
            break;
        case NoServerNameCancelled:
            // With false the settings hold no server name, so the start has to ask for the
            // connection in the dialog.
            prepareStart(t, false);
            DialogRunner::push(closeDialog(&shown));
            break;
        case NoServerNameEntered:
            prepareStart(t, false);
            DialogRunner::push(fillDialog(&shown, t));
            // The filled dialog leads on to a missing database, so the question whether to create
            // it needs an answer as well.
            prompts().answer(true);
            break;
        case ServerDoesNotResolve:
            // Names under .invalid are reserved never to resolve, so the outcome does not depend
            // on the network the test runs in.
            t.server = "velmora-no-such-host.invalid";
            prepareStart(t);
            DialogRunner::push(closeDialog(&shown));
            break;
        case ServerUnreachable:
            // The address needs no look-up and normally nothing listens on port 1, so here the
            // connection itself fails, not the name.
            t.server = "127.0.0.1:1";
            prepareStart(t);
            DialogRunner::push(closeDialog(&shown));
            break;
        case UnreachableNewSettingsSaved:
            t.server = "127.0.0.1:1";
            prepareStart(t);
            // The dialog gets the working settings. They are saved for the next start, while this
            // one still ends as ConnectFailed, with the restart notice as its last prompt.
            DialogRunner::push(fillDialog(&shown, real));
            break;
        case UserAnswersNo:
            prepareStart(t);
            prompts().answer(false);
            DialogRunner::push(closeDialog(&shown));
            break;
        case NoRightToCreate:
            // The role can log in but not create a database. The row expects the plain connection
            // message and no question, so creation is not offered to such a login.
            runOnMaintenance("CREATE ROLE " + noCreateRole() + " LOGIN NOCREATEDB");
            t.user = noCreateRole();
            prepareStart(t);
            DialogRunner::push(closeDialog(&shown));
            break;
        case DatabaseBlocked:
            prepareStart(t);
            // A folder at the database file's path: SQLite cannot open it as a database, nor
            // create a file there.
            QDir().mkpath(targetDatabase(t).filePath);
            DialogRunner::push(closeDialog(&shown));
            break;
        case CreationFails:
            prepareStart(t);
            injectCreationFailure(84); // the 30th statement of the second batch
            prompts().answer(true);
            DialogRunner::push(closeDialog(&shown));
            break;
        case ServerDateDiffers: {
            prepareStart(t);
            prompts().answer(true);
            // A first start creates the database, so that the second, measured one finds it and
            // shows no question. The clock is changed only afterwards, and prompts and globals are
            // reset, so the date notice comes from the second start alone.
            QCOMPARE(int(runStartup().end), int(StartupEnd::Finished));
            prompts().clear();
            resetGlobals();
            setWorkstationClock([] { return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)); });
            break;
        }
        }

        const StartupResult r = runStartup();
        QStringList seen = prompts().texts();
        if (Scenario(scenario) == ServerDateDiffers) {
            const QString today = QDate::currentDate().toString("yyyy-MM-dd");
            // value(0) gives an empty text when no prompt came, so the comparison fails cleanly
            // instead of reading past the list. The clock hook explains the second date:
            // 2001-02-03.
            QCOMPARE(seen.value(0), QString("服务器系统日期是：" + G().ServerDate + "\n本机系统日期是：2001-02-03\n" + kDateNoticeTail));
            // The server's date replaced the workstation's that the splash had put there.
            QVERIFY(G().ServerDate == today || G().ServerDate == QDate::currentDate().addDays(-1).toString("yyyy-MM-dd"));
            // The table is built before the server's date is known, so the row holds the marker
            // "date". The real text was checked just above and is now swapped for the marker to
            // let the common comparison pass.
            seen[0] = "date";
        }
        QCOMPARE(seen, messages);
        QCOMPARE(int(r.end), end);
        // A start that fails still ends with exit code 0; the kind of end is told by r.end alone.
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(shown, dialogs);
        // The flag belongs to a failed connection only: unreadable settings or a cancelled first
        // dialog end the start without setting it.
        QCOMPARE(G().ConnectFailed, end == int(StartupEnd::ConnectFailed));
        // However the start ended, the main connection must be closed again, or the database could
        // not be dropped below.
        QVERIFY(!DbRegistry::isOpen(QString::fromLatin1(kMainDatabaseName)));
        // Asked about the working target, because t may name a server that cannot be reached.
        QCOMPARE(targetDatabaseExists(real), databaseAfter);
        if (Scenario(scenario) == UnreachableNewSettingsSaved)
            QCOMPARE(Settings::readString(kServerNameValue), real.server);
        if (Scenario(scenario) == NoServerNameEntered) {
            // What was typed at the first start must be stored, the user name in its protected
            // form, or the next start would ask again.
            QCOMPARE(Settings::readString(kServerNameValue), real.server);
            QCOMPARE(Settings::readProtected(kDBUserValue), real.user);
        }
        // The folder was made by the scenario and not by the program, so the test removes it
        // itself.
        if (Scenario(scenario) == DatabaseBlocked)
            QDir(targetDatabase(real).filePath).removeRecursively();
        dropTargetDatabase(real);
    }

    // A failed creation leaves nothing behind, wherever it fails; the next start asks again.
    void failedCreationLeavesNothing_data()
    {
        QTest::addColumn<int>("backend");
        QTest::addColumn<int>("statement");
        addBackendTable([](const BackendRow &row) {
            // Statement 84 is the 30th of the second batch, so the first batch has 54. The values
            // 54 and 55 therefore fail on the last statement of one batch and the first of the
            // next, and 1 on the very first.
            for (int n : {1, 16, 54, 55, 84, 106, 160})
                row(QStringLiteral("at %1").arg(n)) << n;
        });
    }

    // Starts three times on one target: with a creation that fails, with one that succeeds, and
    // with the database already there.
    void failedCreationLeavesNothing()
    {
        QFETCH(int, backend);
        QFETCH(int, statement);
        const StartTarget t = startTarget(Backend(backend));
        prepareStart(t);
        injectCreationFailure(statement);
        prompts().answer(true);
        int shown = 0;
        DialogRunner::push(closeDialog(&shown));
        QCOMPARE(int(runStartup().end), int(StartupEnd::ConnectFailed));
        // One failure gives one message, whichever statement it was.
        QCOMPARE(prompts().texts().count(kMsgCreateError), 1);
        // The entries also hold caption and icon, which texts() leaves out: the failed creation is
        // shown as an error, the connection that follows from it as a warning.
        for (const PromptRecorder::Entry &e : prompts().entries()) {
            if (e.text == kMsgCreateError) {
                QCOMPARE(e.caption, kErrorCaption);
                QCOMPARE(int(e.icon), int(PromptService::Icon::Error));
            } else if (e.text == kMsgCannotConnect) {
                QCOMPARE(e.caption, kPromptCaption);
                QCOMPARE(int(e.icon), int(PromptService::Icon::Warning));
            }
        }
        // Also after 160 statements the half-made database must be gone, or the next start would
        // take it for a finished one.
        QVERIFY(!targetDatabaseExists(t));

        // 0 switches the failure off. The settings are kept as they are, so the second start
        // differs from the first in nothing but the injected failure.
        injectCreationFailure(0);
        resetGlobals();
        prompts().clear();
        prompts().answer(true);
        QCOMPARE(int(runStartup().end), int(StartupEnd::Finished));
        QCOMPARE(prompts().texts(), QStringList({kMsgAskCreateDatabase + " ?", kMsgNoMainWindow}));
        // The test looks in through a connection of its own, since the start has closed the main
        // one. It is closed before the next start and the drop.
        QVERIFY(connectDatabase("CHECK", targetDatabase(t)));
        // The two counts tell a complete creation from a partial one; they have to follow when the
        // schema or its first rows change.
        QCOMPARE(catalogueTables("CHECK").size(), 119);
        QCOMPARE(rowCount("CHECK", "SYS_PROGRAM_TABLE"), 25);
        DbRegistry::close("CHECK");

        // The next start finds the database: no question.
        resetGlobals();
        prompts().clear();
        QCOMPARE(int(runStartup().end), int(StartupEnd::Finished));
        QCOMPARE(prompts().texts(), QStringList{kMsgNoMainWindow});
        dropTargetDatabase(t);
    }

    // A creation cut off by a killed program leaves an empty database: the next start offers creation again.
    void emptyDatabaseOffersCreation_data() { addBackendRows(); }
    void emptyDatabaseOffersCreation()
    {
        const StartTarget t = startTarget(currentBackend());
        prepareStart(t);
        // Makes the database without any tables, so the start must judge by the content and not by
        // whether the database exists.
        DatabaseAdmin::create(targetDatabase(t));
        prompts().clear();
        prompts().answer(true);
        QCOMPARE(int(runStartup().end), int(StartupEnd::Finished));
        QCOMPARE(prompts().texts(), QStringList({kMsgAskCreateDatabase + " ?", kMsgNoMainWindow}));
        QVERIFY(connectDatabase("CHECK", targetDatabase(t)));
        QCOMPARE(catalogueTables("CHECK").size(), 119);
        DbRegistry::close("CHECK");
        dropTargetDatabase(t);
    }

    // The connection entry of the settings cannot be saved.
    void connectionEntryUnavailable_data() { addBackendRows(); }
    void connectionEntryUnavailable()
    {
        const StartTarget t = startTarget(currentBackend());
        prepareStart(t, false);
        // The settings file is blocked, so the connection values are put into the globals by hand
        // and the data module is built directly, without runStartup.
        blockSettingsFile();
        G().ServerName = t.server;
        G().DBUser = t.user;
        G().DBPassword = t.password;
        {
            TDM dm;
            // The block ends the module's life before the checks that follow, so they show what it
            // leaves in the globals. No second prompt may come: neither the question nor the
            // connection message.
            QVERIFY(!dm.connected());
        }
        QVERIFY(G().ConnectFailed);
        QCOMPARE(prompts().texts(), QStringList{kMsgNoConnectionEntry});
    }

    // The host part does not resolve by name; its address, found by the look-up, answers.
    void addressFallback_data()
    {
        QTest::addColumn<QString>("serverTemplate");
        QTest::addColumn<QString>("connected");
        // A skip in the data function skips the whole test, so addressFallback() can count on the
        // server being there.
        if (qEnvironmentVariableIsEmpty("VELMORA_TEST_PG"))
            QSKIP("needs PostgreSQL");
        QTest::newRow("host:port") << "velmora-unknown-host:%1" << "127.0.0.1:%1";
        QTest::newRow("host\\instance") << "velmora-unknown-host\\%1" << "127.0.0.1\\%1";
        QTest::newRow("spaces around the backslash") << " velmora-unknown-host \\ %1 " << "127.0.0.1\\ %1";
    }

    void addressFallback()
    {
        QFETCH(QString, serverTemplate);
        QFETCH(QString, connected);
        StartTarget t = startTarget(Backend::PostgreSQL);
        const ServerAddress real = parseServerName(t.server);
        // The faked look-up answers with this address, so the test server has to be set up under
        // it; with any other the fallback would lead elsewhere.
        QCOMPARE(real.host, QString("127.0.0.1"));
        t.server = serverTemplate.arg(real.port);
        prepareStart(t);
        QStringList looked;
        // Records each host asked for. The answer ends in a blank on purpose: the connected server
        // is expected without it, so the address has to be trimmed.
        setHostLookup([&looked](const QString &host) {
            looked << host;
            return host == "velmora-unknown-host" ? QStringLiteral("127.0.0.1 ") : QString();
        });
        prompts().answer(true);
        QCOMPARE(int(runStartup().end), int(StartupEnd::Finished));
        // Asked once, and with the bare host: port, instance and blanks must be cut off before the
        // look-up.
        QCOMPARE(looked, QStringList{"velmora-unknown-host"});
        QCOMPARE(G().ConnectedServer, connected.arg(real.port));
        // A fresh target is taken, because the server name in t was replaced by one that does not
        // resolve.
        QVERIFY(targetDatabaseExists(startTarget(Backend::PostgreSQL)));
        dropTargetDatabase(startTarget(Backend::PostgreSQL));
    }

    void hostInstanceSplit_data()
    {
        // One text, two readings: host and instance are what splitHostInstance() makes of it, the
        // last three columns what parseServerName() does.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("instance");
        QTest::addColumn<QString>("pgHost");
        QTest::addColumn<int>("pgPort");
        QTest::addColumn<bool>("valid");
        QTest::newRow("host") << "dbhost" << "dbhost" << "" << "dbhost" << 5432 << true;
        // The split looks for a backslash only, so ":5433" stays with the host there, while
        // parseServerName() takes it off as the port. Without a port the default is 5432.
        QTest::newRow("host:port") << "dbhost:5433" << "dbhost:5433" << "" << "dbhost" << 5433 << true;
        QTest::newRow("host\\instance") << "dbhost\\5434" << "dbhost" << "\\5434" << "dbhost" << 5434 << true;
        QTest::newRow("spaces trimmed apart") << "  10.0.0.5 \\ 6000 " << "10.0.0.5" << "\\ 6000" << "10.0.0.5" << 6000 << true;
        // All after the first backslash is the instance, here "\1\2". That is no number, so the
        // address is invalid and its host comes back empty.
        QTest::newRow("first backslash splits") << "h\\1\\2" << "h" << "\\1\\2" << "" << 5432 << false;
        QTest::newRow("named instance") << "h\\SQLEXPRESS" << "h" << "\\SQLEXPRESS" << "" << 5432 << false;
        // Ports end at 65535, so 70000 makes the address invalid; the split does not check it and
        // returns the text unchanged.
        QTest::newRow("port out of range") << "h:70000" << "h:70000" << "" << "" << 5432 << false;
        QTest::newRow("no host") << "\\5432" << "" << "\\5432" << "" << 5432 << false;
        QTest::newRow("empty") << "" << "" << "" << "" << 5432 << false;
    }

    void hostInstanceSplit()
    {
        QFETCH(QString, server);
        QFETCH(QString, host);
        QFETCH(QString, instance);
        QFETCH(QString, pgHost);
        QFETCH(int, pgPort);
        QFETCH(bool, valid);
        const HostInstance hi = splitHostInstance(server);
        QCOMPARE(hi.host, host);
        QCOMPARE(hi.instance, instance);
        const ServerAddress a = parseServerName(server);
        QCOMPARE(a.valid, valid);
        QCOMPARE(a.host, pgHost);
        // For an invalid address the port has no meaning, so it is left out of the comparison.
        if (valid)
            QCOMPARE(a.port, pgPort);
        // The local name is recognised whatever its case and outer blanks. No server in the table
        // is local, the empty one included.
        QVERIFY(isLocalServer(" (LOCAL) "));
        QVERIFY(!isLocalServer(server));
    }

    void settingsDialogChecks()
    {
        prompts().clear();
        TSetServerLinkForm f;
        QCOMPARE(f.objectName(), QString("SetServerLinkForm"));
        QCOMPARE(f.windowTitle(), QString("服务器数据库联结参数设置窗口"));
        QCOMPARE(f.KQEdit2->echoMode(), QLineEdit::Password);
        QCOMPARE(f.Button_ok->text(), QString("确定"));
        QCOMPARE(f.Button_Close->text(), QString("关闭"));
        f.show();
        // The window must really be on screen, since the steps below depend on focus and key
        // events.
        QVERIFY(QTest::qWaitForWindowExposed(&f));

        // Server and user are both empty, but the server is checked first. The message is followed
        // by focus on the edit concerned, and the dialog stays open.
        f.Button_ok->click();
        QCOMPARE(prompts().last(), kMsgNeedServerName);
        QCOMPARE(f.focusWidget(), f.KQEdit1);
        QVERIFY(f.isVisible());

        // Esc presses 确定: the same checks run, the dialog stays.
        f.KQEdit1->setText("dbhost:5433");
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(prompts().last(), kMsgNeedUserName);
        QCOMPARE(f.focusWidget(), f.KQEdit3);
        QVERIFY(f.isVisible());

        // Enter moves on to the next edit, and the focused edit takes the focus colour.
        f.KQEdit1->setFocus();
        // Focus can arrive later, once the window is activated, so this waits for it instead of
        // checking once.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.KQEdit1));
        QCOMPARE(f.KQEdit1->palette().color(QPalette::Base), G().FocusColor);
        QTest::keyClick(f.KQEdit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f.KQEdit3));
        QCOMPARE(f.KQEdit1->palette().color(QPalette::Base), G().EditColor);

        // Texts are taken as typed; the password may be empty.
        const int before = prompts().entries().size();
        f.KQEdit3->setText(" sa ");
        // Server and user are now filled, so the Esc that was refused above accepts the dialog.
        QTest::keyClick(&f, Qt::Key_Escape);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(prompts().entries().size(), before);

        // The embedded database asks for no user name.
        TSetServerLinkForm local;
        local.KQEdit1->setText("(local)");
        local.Button_ok->click();
        QCOMPARE(local.result(), int(QDialog::Accepted));
        QCOMPARE(prompts().entries().size(), before);

        TSetServerLinkForm g;
        // 关闭 skips the checks: the edits are empty, yet there is no prompt.
        g.Button_Close->click();
        QCOMPARE(g.result(), int(QDialog::Rejected));
        QCOMPARE(prompts().entries().size(), before);
    }

    void changeSettingsPassword_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shownInEdit");
        // The sign "-" is needed because an empty text is a case of its own: it clears the
        // password, while "-" does not touch the edit.
        QTest::addColumn<QString>("typed");   // "-" leaves the edit as shown
        QTest::addColumn<QString>("saved");
        QTest::newRow("empty shows the placeholder, kept means empty") << "" << "5302716" << "-" << "";
        // The placeholder is shown for an empty password, so on saving it has to read as empty
        // again, even when typed over "pw1".
        QTest::newRow("placeholder typed means empty") << "pw1" << "pw1" << "5302716" << "";
        QTest::newRow("stored kept") << "pw1" << "pw1" << "-" << "pw1";
        QTest::newRow("new password") << "" << "5302716" << "新口令9" << "新口令9";
        QTest::newRow("cleared") << "pw1" << "pw1" << "" << "";
    }

    void changeSettingsPassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shownInEdit);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        prepareStart({"db1", "velmora_login", stored});
        QVERIFY(ReadConnectionSettings());
        QCOMPARE(G().DBPassword, stored);
        QString seen;
        // Captures by reference, which works because the script is played inside
        // ChangeConnectionSettings(), while these locals still live.
        DialogRunner::push([&](QDialog *d) {
            auto *pw = d->findChild<QLineEdit *>("KQEdit2");
            seen = pw->text();
            if (typed != "-")
                pw->setText(typed);
            // The server changes in each row, so saving can be seen even where the password stays
            // the same.
            d->findChild<QLineEdit *>("KQEdit1")->setText("db2");
            d->findChild<QPushButton *>("Button_ok")->click();
            return d->result();
        });
        ChangeConnectionSettings();
        QCOMPARE(seen, shownInEdit);
        QCOMPARE(prompts().texts(), QStringList{kMsgRestartForSettings});
        QCOMPARE(Settings::readProtected(kDBPasswordValue, "x"), saved);
        QCOMPARE(Settings::readString(kServerNameValue), QString("db2"));
        // The globals take the new password at once, although the notice asks for a restart.
        QCOMPARE(G().DBPassword, saved);
        // Neither the password nor the user is kept in the clear.
        QFile ini(Settings::open()->fileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray content = ini.readAll();
        QVERIFY(!content.contains("velmora_login"));
        // An empty text is contained in any content, so the check would fail for it; a very short
        // one could turn up by chance.
        if (saved.size() > 2)
            QVERIFY(!content.contains(saved.toUtf8()));

        // Closing the dialog changes nothing.
        prompts().clear();
        DialogRunner::push([](QDialog *d) {
            d->findChild<QLineEdit *>("KQEdit1")->setText("db3");
            d->findChild<QPushButton *>("Button_Close")->click();
            return d->result();
        });
        ChangeConnectionSettings();
        QVERIFY(prompts().texts().isEmpty());
        QCOMPARE(Settings::readString(kServerNameValue), QString("db2"));
    }

    // A damaged key file: the typed login cannot be stored, and the user is told
    // instead of the restart notice; the stored settings stay as they were.
    void damagedKeyFileReported()
    {
        prepareStart({"db1", "velmora_login", "pw1"});
        // Read while the key is still good, so the globals hold the old login and can be compared
        // after the failed save.
        QVERIFY(ReadConnectionSettings());
        QFile key(Settings::folder() + "/protect.key");
        QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
        key.write("damaged");
        // Closing writes the damaged bytes to disk before the dialog's save reads the key.
        key.close();
        DialogRunner::push([](QDialog *d) {
            d->findChild<QLineEdit *>("KQEdit1")->setText("db2");
            d->findChild<QLineEdit *>("KQEdit2")->setText("新口令");
            d->findChild<QPushButton *>("Button_ok")->click();
            return d->result();
        });
        ChangeConnectionSettings();
        QCOMPARE(prompts().texts(), QStringList{kMsgLoginNotStored});
        // The server name could be stored without the key, but it must not change alone: the old
        // server stays with the old login.
        QCOMPARE(Settings::readString(kServerNameValue), QString("db1"));
        QCOMPARE(G().ServerName, QString("db1"));
        QCOMPARE(G().DBPassword, QString("pw1"));

        // At the first start the program goes on with what was typed, after the same message.
        prompts().clear();
        // Without a server name the next read counts as a first start and opens the dialog again.
        Settings::remove(kServerNameValue);
        DialogRunner::push([](QDialog *d) {
            d->findChild<QLineEdit *>("KQEdit1")->setText("db3");
            d->findChild<QLineEdit *>("KQEdit3")->setText("u3");
            d->findChild<QPushButton *>("Button_ok")->click();
            return d->result();
        });
        // True although the login was not stored: the typed values are in the globals, and that is
        // enough to go on.
        QVERIFY(ReadConnectionSettings());
        QCOMPARE(prompts().texts(), (QStringList{kMsgMustSetConnection, kMsgLoginNotStored}));
        QCOMPARE(G().ServerName, QString("db3"));
        QCOMPARE(G().DBUser, QString("u3"));
        // Taken away so that later tests do not meet the damaged key.
        QFile::remove(key.fileName());
    }

    void missingLoginReadsDefault()
    {
        prepareStart({}, false);
        // Only the server is stored, so user and password both fall back to the built-in default.
        // Once a default login is stored, the user is taken from there, and in neither case is
        // there a prompt.
        Settings::writeString(kServerNameValue, "db1");
        QVERIFY(ReadConnectionSettings());
        QCOMPARE(G().DBUser, QString("2957"));
        QCOMPARE(G().DBPassword, QString("2957"));
        Settings::writeString(kDefaultLoginValue, "other");
        QVERIFY(ReadConnectionSettings());
        QCOMPARE(G().DBUser, QString("other"));
        QVERIFY(prompts().texts().isEmpty());
    }

    // The splash is up while the data module connects and stays until its timer has run out.
    void splashStaysUntilTimerRanOut()
    {
        const StartTarget t = startTarget(Backend::SQLite);
        prepareStart(t);
        // A date far from today's makes it visible whether the server's or the workstation's ended
        // up in the globals.
        setWorkstationClock([] { return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)); });
        // A full minute, so that the timer is surely still running when the main stage is reached.
        TShowForm::setMinimumShowTime(60000);
        bool wasUp = false, ranOut = false;
        QString dateDuringSplash;
        setMainStage([&](StartupContext &ctx) {
            wasUp = ctx.splash->isVisible() && ctx.splash->tmMainTimer->isActive();
            // Restarts the timer with 1 ms: the wait below then ends at once instead of after the
            // minute, but still by the timer running out.
            ctx.splash->tmMainTimer->start(1);
            ctx.splash->waitUntilShownLongEnough();
            ranOut = !ctx.splash->tmMainTimer->isActive();
            // The stage disposes of the splash and clears the pointer in the context, so that the
            // caller does not use it after it is gone.
            delete ctx.splash;
            ctx.splash = nullptr;
            dateDuringSplash = G().ServerDate;
            // An arbitrary value other than 0, to show that the stage's return value becomes the
            // exit code.
            return 7;
        });
        prompts().answer(true);
        const StartupResult r = runStartup();
        QCOMPARE(r.exitCode, 7);
        QVERIFY(wasUp);
        QVERIFY(ranOut);
        QCOMPARE(QApplication::applicationName(), kApplicationTitle);
        // No display name of its own (Qt would append it to every caption): it follows the name.
        QApplication::setApplicationName(QStringLiteral("x"));
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("x"));
        // The name is process-wide, so the tests that follow need the real one back.
        QApplication::setApplicationName(kApplicationTitle);
        // The server's date (the embedded database's clock), not the workstation's.
        QVERIFY(dateDuringSplash != "2001-02-03");
        dropTargetDatabase(t);
    }
};

// The test class is defined in this source and not in a header, so its moc output has to be
// included below.
VELMORA_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
