/*
 * Gives the tests a private environment, rows for each database backend and databases that live as
 * long as one object. The environment must be set up before the application object exists, since
 * the folders and the Qt platform reach the process through environment variables. A data function
 * then adds rows carrying the backend as an int, and the test function reads it back to build a
 * scratch database. SQLite files go under the temporary root, while PostgreSQL databases are made
 * on the server that VELMORA_TEST_PG describes.
 */
#include "TestSupport.h"
#include "SchemaUnit.h"
#include "SqlQuery.h"

#include <QCoreApplication>
#include <QDir>
#include <QUuid>
#include <cstdlib>

namespace velmora::test {
namespace {
QTemporaryDir *g_root = nullptr;
int g_serial = 0;
} // namespace

PromptRecorder &prompts()
{
    static PromptRecorder r;
    return r;
}

void initEnvironment()
{
    g_root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/velmora-test-XXXXXX"));
    const QString root = g_root->path();
    QDir().mkpath(root + QStringLiteral("/config"));
    QDir().mkpath(root + QStringLiteral("/data"));
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
    qputenv("VELMORA_DATA_DIR", (root + QStringLiteral("/data")).toLocal8Bit());
    qputenv("HOME", root.toLocal8Bit());
    // A platform already set in the environment wins, so a run can still use a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Runs after main() has returned, when its local objects are gone. Clearing the pointer makes
    // a later tempRoot() fall back to the system's temporary folder.
    std::atexit([] { delete g_root; g_root = nullptr; });
}

QString tempRoot() { return g_root ? g_root->path() : QDir::tempPath(); }

QImage samplePicture()
{
    QImage img(40, 24, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixelColor(x, y, x < 20 ? QColor(220, 30, 30) : QColor(30, 30, 220));
    return img;
}

QList<Backend> backends()
{
    QList<Backend> list{Backend::SQLite};
    if (!qEnvironmentVariableIsEmpty("VELMORA_TEST_PG"))
        list << Backend::PostgreSQL;
    return list;
}

QString backendName(Backend b) { return b == Backend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgres"); }

void addBackendRows()
{
    QTest::addColumn<int>("backend");
    for (Backend b : backends())
        QTest::newRow(qPrintable(backendName(b))) << int(b);
}

void addBackendRows(const char *column, const QList<QPair<QString, bool>> &cases)
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<bool>(column);
    for (Backend b : backends())
        for (const auto &[name, value] : cases)
            QTest::newRow(qPrintable(backendName(b) + QLatin1Char(' ') + name)) << int(b) << value;
}

// Streams the backend as the row's first value, so "backend" must be the first column the caller
// adds; addBackendTable() adds no columns itself.
QTestData &BackendRow::operator()(const QString &name) const
{
    return QTest::newRow(qPrintable(backendName(backend) + QLatin1Char(' ') + name)) << int(backend);
}

void addBackendTable(const std::function<void(const BackendRow &row)> &cases)
{
    for (Backend b : backends())
        cases(BackendRow{b});
}

Backend currentBackend()
{
    QFETCH(int, backend);
    return Backend(backend);
}

void addBackendRowsWithMixedCaseName()
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<bool>("mixedCase");
    for (Backend b : backends())
        QTest::newRow(qPrintable(backendName(b))) << int(b) << false;
    if (backends().contains(Backend::PostgreSQL))
        QTest::newRow("postgres mixed-case name") << int(Backend::PostgreSQL) << true;
}

ConnectionParams currentFreshParams()
{
    QFETCH(bool, mixedCase);
    const Backend backend = currentBackend();
    return mixedCase ? ScratchDb::freshMixedCaseParams(backend) : ScratchDb::freshParams(backend);
}

ConnectionParams ScratchDb::freshParams(Backend backend)
{
    // The process id keeps parallel test programs apart and the serial separates calls within one
    // process; the random part guards against databases left by an earlier run with the same id.
    const QString id = QStringLiteral("vt_%1_%2_%3")
                           .arg(QCoreApplication::applicationPid())
                           .arg(++g_serial)
                           .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
    if (backend == Backend::SQLite) {
        ConnectionParams s;
        s.backend = Backend::SQLite;
        s.filePath = tempRoot() + QStringLiteral("/") + id + QStringLiteral(".sqlite");
        return s;
    }
    ConnectionParams s = ConnectionParams::fromPgConnString(qEnvironmentVariable("VELMORA_TEST_PG"));
    s.database = id;
    return s;
}

ConnectionParams ScratchDb::freshMixedCaseParams(Backend backend)
{
    ConnectionParams s = freshParams(backend);
    // Swaps the three characters "vt_" for the mixed-case prefix: vt_812_3_ab12cd34 becomes
    // VelmoraDataBase_812_3_ab12cd34. SQLite parameters come back unchanged.
    if (backend == Backend::PostgreSQL)
        s.database = QStringLiteral("VelmoraDataBase_") + s.database.mid(3);
    return s;
}

ScratchDb::ScratchDb(Backend backend, const QString &name) : ScratchDb(freshParams(backend), name) {}

ScratchDb::ScratchDb(const ConnectionParams &conn, const QString &name) : m_conn(conn), m_name(name)
{
    DatabaseAdmin::create(m_conn);
    DbRegistry::open(m_name, m_conn);
}

ScratchDb::~ScratchDb()
{
    // The connection goes first, because PostgreSQL refuses to drop a database that is in use.
    DbRegistry::close(m_name);
    // An exception leaving a destructor would end the whole test run, so a failed drop just leaves
    // the database behind.
    try {
        DatabaseAdmin::drop(m_conn);
    } catch (const DbError &) {
    }
}

void createSchema(const QString &dbName)
{
    const Dialect &dialect = DbRegistry::dialect(dbName);
    for (const QString &sql : schema::creationStatements(dialect))
        runSql(dbName, sql);
    // What every start adds, its failures ignored as the program ignores them.
    for (const QString &sql : schema::everyStartStatements(dialect)) {
        // Caught per statement, so one failure doesn't keep the later ones from running; an error
        // in the creation statements above does reach the caller.
        try {
            runSql(dbName, sql);
        } catch (const DbError &) {
        }
    }
}

QVariant storedValue(const QString &dbName, const QString &table, const QString &where, const QVariantList &params,
                     const QString &column)
{
    SqlQuery q;
    q.setDatabaseName(dbName);
    q.setParamCheck(false);
    // Column, table and condition become part of the SQL text, and only the ? values are bound.
    q.setSql({QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, where)});
    q.setBindValues(params);
    q.open();
    // A NULL in a found row comes back as the field's own value, distinct from the "<no row>"
    // text. With several matches, the first row fetched counts.
    return q.isEmpty() ? QVariant(QStringLiteral("<no row>")) : q.field(0)->value();
}

} // namespace velmora::test
