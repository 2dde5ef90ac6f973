#pragma once
// Shared by every test: a private settings and data folder, a prompt recorder
// installed for the whole run, and scratch databases on each backend.
#include "Database.h"
#include "Prompt.h"

#include <QApplication>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace velmora::test {

// The recorder every test runs under (no box ever waits for a click).
PromptRecorder &prompts();

// Backends to run database tests on: SQLite always, PostgreSQL when VELMORA_TEST_PG is set.
QList<Backend> backends();
QString backendName(Backend b);
// Adds a "backend" column and one row per backend to a data-driven test.
void addBackendRows();
Backend currentBackend(); // inside a test function that used addBackendRows()

// A new empty database opened under `name` (default: the main database name);
// dropped again when the object goes.
class ScratchDb {
public:
    explicit ScratchDb(Backend backend, const QString &name = QString::fromLatin1(kMainDatabaseName));
    ~ScratchDb();
    ScratchDb(const ScratchDb &) = delete;
    ScratchDb &operator=(const ScratchDb &) = delete;
    const ConnectionParams &conn() const { return m_conn; }
    Backend backend() const { return m_conn.backend; }
    QString name() const { return m_name; }
    // Connection parameters of a fresh database that does not exist yet (for creation tests).
    static ConnectionParams freshParams(Backend backend);

private:
    ConnectionParams m_conn;
    QString m_name;
};

// Creates every table of the schema, with its seed rows, in the open database `dbName`.
void createSchema(const QString &dbName);

// The value of `column` in the row of `table` under `where` (its ? bound to
// `params`) as a read of it gives; the text "<no row>" when there is no such row.
QVariant storedValue(const QString &dbName, const QString &table, const QString &where, const QVariantList &params,
                     const QString &column);

// A second connection under `name` to the database of `db`, as a second workstation
// holds one; closed when the object goes (declare it after the ScratchDb).
class SecondConnection {
public:
    SecondConnection(const ScratchDb &db, const QString &name) : m_name(name) { DbRegistry::open(name, db.conn()); }
    ~SecondConnection() { DbRegistry::close(m_name); }
    SecondConnection(const SecondConnection &) = delete;
    SecondConnection &operator=(const SecondConnection &) = delete;
    QString name() const { return m_name; }

private:
    QString m_name;
};

// Sets up the environment; used by VELMORA_TEST_MAIN before the application exists.
void initEnvironment();
QString tempRoot();

} // namespace velmora::test

#define VELMORA_TEST_MAIN(TestObject)                                                   \
    int main(int argc, char **argv)                                                     \
    {                                                                                   \
        velmora::test::initEnvironment();                                               \
        QApplication app(argc, argv);                                                   \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                        \
        velmora::PromptService::install(&velmora::test::prompts());                     \
        TestObject tc;                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                      \
        return QTest::qExec(&tc, argc, argv);                                           \
    }
