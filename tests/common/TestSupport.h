#pragma once
// Shared by every test: a private settings and data folder, a prompt recorder
// installed for the whole run, and scratch databases on each backend.
#include "Database.h"
#include "Prompt.h"

#include <QApplication>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace velmora::test {

// The recorder every test runs under (no box ever waits for a click).
PromptRecorder &prompts();

// Backends to run database tests on: SQLite always, PostgreSQL when VELMORA_TEST_PG is set.
QList<Backend> backends();
QString backendName(Backend b);
// Adds a "backend" column and one row per backend to a data-driven test.
void addBackendRows();
// The same with a bool column `column`: one row per backend and case (name, value).
void addBackendRows(const char *column, const QList<QPair<QString, bool>> &cases);
Backend currentBackend(); // inside a test function that used addBackendRows()
// A table of cases crossed with the backends: after the "backend" column (added
// here) and the caller's own columns, one row per backend and case, named
// "<backend> <case name>", streaming the backend and then what values(row, case) adds.
template <class Cases, class Values>
void addBackendCases(const Cases &cases, Values values)
{
    for (Backend b : backends())
        for (const auto &c : cases)
            values(QTest::newRow(qPrintable(backendName(b) + QLatin1Char(' ') + QString(c.name))) << int(b), c);
}
// The "backend" and "index" columns, one row per backend and case of `cases` (each with
// a `name`), named "<backend> <case name>": the test takes its case by index.
template <class Cases>
void addBackendCaseIndexes(const Cases &cases)
{
    QTest::addColumn<int>("backend");
    QTest::addColumn<int>("index");
    for (Backend b : backends())
        for (int i = 0; i < int(cases.size()); ++i)
            QTest::newRow(qPrintable(backendName(b) + QLatin1Char(' ') + QString(cases[i].name))) << int(b) << i;
}
// A table of cases written once and given for each backend: `cases(row)` is run
// once per backend, and row("case name") starts the row "<backend> <case name>"
// with the backend streamed; the case's own values are streamed after it.
struct BackendRow {
    Backend backend;
    QTestData &operator()(const QString &name) const;
};
void addBackendTable(const std::function<void(const BackendRow &row)> &cases);
// addBackendRows() and a "mixedCase" column, with one more PostgreSQL row whose
// database is named in mixed case, as the program's own is (the server keeps
// such a name in lower case).
void addBackendRowsWithMixedCaseName();
// Inside a test function that used addBackendRowsWithMixedCaseName(): the
// parameters of a fresh database for the current row.
ConnectionParams currentFreshParams();

// A new empty database opened under `name` (default: the main database name);
// dropped again when the object goes.
class ScratchDb {
public:
    explicit ScratchDb(Backend backend, const QString &name = QString::fromLatin1(kMainDatabaseName));
    // The database these parameters name, made and opened under `name`.
    explicit ScratchDb(const ConnectionParams &conn, const QString &name = QString::fromLatin1(kMainDatabaseName));
    ~ScratchDb();
    ScratchDb(const ScratchDb &) = delete;
    ScratchDb &operator=(const ScratchDb &) = delete;
    const ConnectionParams &conn() const { return m_conn; }
    Backend backend() const { return m_conn.backend; }
    QString name() const { return m_name; }
    // Connection parameters of a fresh database that does not exist yet (for creation tests).
    static ConnectionParams freshParams(Backend backend);
    // The same with a database name in mixed case, as the program's own is.
    static ConnectionParams freshMixedCaseParams(Backend backend);

private:
    ConnectionParams m_conn;
    QString m_name;
};

// The program's whole schema as a first start leaves it, in the open database
// `dbName`: the creation statements with their seed rows, then what every start adds.
void createSchema(const QString &dbName = QString::fromLatin1(kMainDatabaseName));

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

// A 40 x 24 picture: its left half red (220, 30, 30), its right half blue (30, 30, 220).
QImage samplePicture();

} // namespace velmora::test

// Skips a test function that only writes pictures when no picture folder is set.
#define VELMORA_SKIP_WITHOUT_PICTURES()                                                 \
    do {                                                                                \
        if (qEnvironmentVariableIsEmpty("VELMORA_SCREENSHOT_DIR"))                      \
            QSKIP("pictures only: VELMORA_SCREENSHOT_DIR is not set");                  \
    } while (false)

// The test's main(); VELMORA_TEST_MAIN_WITH runs it under another application class
// (the program's own, for what that class does in every window).
#define VELMORA_TEST_MAIN(TestObject) VELMORA_TEST_MAIN_WITH(TestObject, QApplication)
#define VELMORA_TEST_MAIN_WITH(TestObject, Application)                                 \
    int main(int argc, char **argv)                                                     \
    {                                                                                   \
        velmora::test::initEnvironment();                                               \
        Application app(argc, argv);                                                    \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                        \
        velmora::PromptService::install(&velmora::test::prompts());                     \
        TestObject tc;                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                      \
        return QTest::qExec(&tc, argc, argv);                                           \
    }
