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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::atexit([] { delete g_root; g_root = nullptr; });
}

QString tempRoot() { return g_root ? g_root->path() : QDir::tempPath(); }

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

Backend currentBackend()
{
    QFETCH(int, backend);
    return Backend(backend);
}

ConnectionParams ScratchDb::freshParams(Backend backend)
{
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

ScratchDb::ScratchDb(Backend backend, const QString &name) : m_conn(freshParams(backend)), m_name(name)
{
    DatabaseAdmin::create(m_conn);
    DbRegistry::open(m_name, m_conn);
}

ScratchDb::~ScratchDb()
{
    DbRegistry::close(m_name);
    try {
        DatabaseAdmin::drop(m_conn);
    } catch (const DbError &) {
    }
}

void createSchema(const QString &dbName)
{
    for (const QString &sql : schema::creationStatements(DbRegistry::dialect(dbName)))
        runSql(dbName, sql);
}

QVariant storedValue(const QString &dbName, const QString &table, const QString &where, const QVariantList &params,
                     const QString &column)
{
    SqlQuery q;
    q.setDatabaseName(dbName);
    q.setParamCheck(false);
    q.setSql({QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(column, table, where)});
    q.setBindValues(params);
    q.open();
    return q.isEmpty() ? QVariant(QStringLiteral("<no row>")) : q.field(0)->value();
}

} // namespace velmora::test
