/*
 * Stores report templates as two linked rows: a catalogue row with key, title, type and id, and a
 * content row with the same id in one of the template tables. A table name cannot be bound like a
 * value, so names from callers are checked against the fixed list before they enter a statement.
 * Adding, replacing and removing a template touch both rows inside one transaction. Saves and
 * renames pass the row as it was read along with the new one, so another workstation's change
 * shows up as an error and is not overwritten.
 */
#include "PrintTemplateStore.h"

#include "Database.h"
#include "KQGlobalUnit.h"
#include "NewIds.h"
#include "TableStatements.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>
#include <stdexcept>

namespace velmora {

namespace PrintTemplates {

namespace {

// Hands its argument back so the check can sit inside the expression that builds the statement.
// The result refers to the caller's own string and lives no longer than it.
const QString &checkedTable(const QString &table)
{
    if (!isTemplateTable(table))
        throw std::invalid_argument(QStringLiteral("不是报表模版数据表: %1").arg(table).toStdString());
    return table;
}

const QString kCatalogue = QStringLiteral("SYS_PRINT_NAME_TABLE");

} // namespace

QString limitMessage() { return QStringLiteral("每个报表最多只能有%1个报表模版").arg(kMaxPerKey); }

// The list is a function-local static, built on the first call, so the returned reference stays
// valid for later callers.
const QStringList &templateTables()
{
    static const QStringList tables{
        QStringLiteral("SYS_PRINT_ROOM_TABLE"),       QStringLiteral("SYS_PRINT_MONEY_TABLE"),
        QStringLiteral("SYS_PRINT_COMMISSION_MONEY_TABLE"), QStringLiteral("SYS_PRINT_ROOM_MONEY_TABLE"),
        QStringLiteral("SYS_PRINT_SUM_MONEY_TABLE"),  QStringLiteral("SYS_PRINT_EMPLOYEE_TABLE"),
        QStringLiteral("SYS_PRINT_ROOM_AWAKE_TABLE"),
    };
    return tables;
}

// The comparison is exact and case-sensitive: "sys_print_room_table" is not accepted for
// SYS_PRINT_ROOM_TABLE.
bool isTemplateTable(const QString &table) { return templateTables().contains(table); }

QList<CatalogueRow> list(const QString &db, const QString &printIndex)
{
    QSqlQuery q = runSql(db,
                         QStringLiteral("SELECT PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID FROM SYS_PRINT_NAME_TABLE "
                                        "WHERE PRINT_INDEX = ? ORDER BY PRINT_TYPE, PRINT_NAME"),
                         {printIndex});
    QList<CatalogueRow> rows;
    // Columns are read by position, so the SELECT must keep the field order of CatalogueRow.
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

int count(const QString &db, const QString &printIndex)
{
    QSqlQuery q = runSql(db, QStringLiteral("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ?"),
                         {printIndex});
    return q.next() ? q.value(0).toInt() : 0;
}

std::optional<QByteArray> readContent(const QString &db, const QString &table, const QString &printId)
{
    QSqlQuery q = runSql(db, QStringLiteral("SELECT PRINT_TABLE FROM %1 WHERE PRINT_ID = ?").arg(checkedTable(table)),
                         {printId});
    if (!q.next())
        return std::nullopt;
    // A row with NULL or empty content gives an empty array, not nullopt. Callers need the
    // difference, since saveContent takes nullopt as "there was no row".
    return q.value(0).toByteArray();
}

QString newPrintId(const QString &db, const QString &table)
{
    checkedTable(table);
    // Nineteen characters are exactly "yyyy-MM-dd hh:mm:ss"; a fraction of a second after them
    // would make the parse fail.
    QDateTime at = QDateTime::fromString(ServerNowText(db).trimmed().left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // When the server's text does not parse, the workstation's clock supplies the stamp, and
    // freePrintId still looks for a free id from there.
    if (!at.isValid())
        at = QDateTime::currentDateTime();
    return freePrintId(db, table, QStringLiteral("BX") + NewIds::stampText(at));
}

QString freePrintId(const QString &db, const QString &table, const QString &proposed)
{
    checkedTable(table);
    const int width = schema::columnByteWidth(kCatalogue, QStringLiteral("PRINT_ID"));
    // Fourteen characters are "BX" and the twelve stamp digits, so an id that already carries a
    // suffix starts again from its stamp: "BX24030514070901" is cut to "BX240305140709". Both
    // tables are searched because the id links their rows. A column width that is not positive is
    // replaced by 16.
    return NewIds::freeStampId(db, {kCatalogue, table}, QStringLiteral("PRINT_ID"), proposed.left(14), width > 0 ? width : 16);
}

AddResult add(const QString &db, const QString &table, const CatalogueRow &row, const QByteArray &content,
              QString *storedId)
{
    checkedTable(table);
    AddResult result = AddResult::Added;
    inTransaction(db, [&] {
        // Counted inside the transaction, ahead of both inserts: with seven templates under the
        // key an eighth is added, with eight the lambda returns before it writes anything.
        if (count(db, row.PrintIndex) >= kMaxPerKey) {
            result = AddResult::LimitReached;
            return;
        }
        // Without storedId this id is inserted exactly as the caller gave it, with no search for a
        // free one.
        QString id = row.PrintId;
        if (storedId) {
            // Under the catalogue's lock on new rows the id found free stays free until written.
            lockNewRows(db, kCatalogue);
            if (id.isEmpty() || NewIds::isTaken(db, kCatalogue, QStringLiteral("PRINT_ID"), id)
                || NewIds::isTaken(db, table, QStringLiteral("PRINT_ID"), id))
                id = id.isEmpty() ? newPrintId(db, table) : freePrintId(db, table, id);
            // Thrown rather than returned, so the caller cannot mistake a template without an id
            // for an added one.
            if (id.isEmpty())
                throw DbError(QStringLiteral("no free PRINT_ID"));
        }
        runSql(db,
               QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID) "
                              "VALUES (?, ?, ?, ?)"),
               {row.PrintIndex, row.PrintName, row.PrintType, id});
        runSql(db, QStringLiteral("INSERT INTO %1 (PRINT_ID, PRINT_TABLE) VALUES (?, ?)").arg(table), {id, content});
        // Reached only after both inserts succeeded; at the limit the caller's string keeps its
        // old value.
        if (storedId)
            *storedId = id;
    });
    return result;
}

namespace {

// An empty map stands for "no row", which is not the same as a row whose content is empty.
QVariantMap contentRow(const QString &printId, const std::optional<QByteArray> &content)
{
    if (!content)
        return {};
    return {{QStringLiteral("PRINT_ID"), printId}, {QStringLiteral("PRINT_TABLE"), *content}};
}

QVariantMap catalogueRow(const CatalogueRow &row)
{
    return {{QStringLiteral("PRINT_INDEX"), row.PrintIndex}, {QStringLiteral("PRINT_NAME"), row.PrintName},
            {QStringLiteral("PRINT_TYPE"), row.PrintType}, {QStringLiteral("PRINT_ID"), row.PrintId}};
}

// The content row written only while it holds what the window read.
void writeContent(const QString &db, const QString &table, const QString &printId, const QByteArray &content,
                  const std::optional<QByteArray> &asRead)
{
    writeRowAsRead(db, table, contentRow(printId, asRead), contentRow(printId, content));
}

} // namespace

void saveContent(const QString &db, const QString &table, const QString &printId, const QByteArray &content,
                 const std::optional<QByteArray> &asRead)
{
    // Checked before the transaction opens, so an unknown table name fails without any work on the
    // database.
    checkedTable(table);
    inTransaction(db, [&] { writeContent(db, table, printId, content, asRead); });
}

void replace(const QString &db, const QString &table, const CatalogueRow &row, const QString &oldName,
             const QByteArray &content, const std::optional<QByteArray> &asRead)
{
    checkedTable(table);
    CatalogueRow old = row;
    // The expected row differs from the new one only in its title; key, type and id are taken from
    // the same argument for both.
    old.PrintName = oldName;
    inTransaction(db, [&] {
        // Every column written from the row, over the row as saved: the key's title and its id.
        writeRowAsRead(db, QStringLiteral("SYS_PRINT_NAME_TABLE"), catalogueRow(old), catalogueRow(row));
        // A conflict found here is thrown out of the same transaction, so the new title is not
        // kept without its content.
        writeContent(db, table, row.PrintId, content, asRead);
    });
}

namespace {
// A title as the server compared it: trailing blanks off, Latin letters in one case.
QString titleKey(QString title)
{
    // "Bill a  " and "BILL A" both become "BILL A". Characters from 0x80 up keep their case, so
    // accented letters still tell titles apart.
    while (title.endsWith(QLatin1Char(' ')))
        title.chop(1);
    for (QChar &c : title)
        if (c.unicode() < 0x80)
            c = c.toUpper();
    return title;
}
} // namespace

RenameResult renameTemplate(const QString &db, const QString &printIndex, const QString &printId, const QString &oldName,
                            const QString &newName)
{
    RenameResult result = RenameResult::Renamed;
    inTransaction(db, [&] {
        // The template's own row is left out by its id, so changing only the case of its title is
        // no duplicate.
        QSqlQuery others = runSql(db,
                                  QStringLiteral("SELECT PRINT_NAME FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ? "
                                                 "AND PRINT_ID <> ?"),
                                  {printIndex, printId});
        while (others.next())
            if (titleKey(others.value(0).toString()) == titleKey(newName)) {
                // Leaves only the lambda, before any write; the outcome travels out through the
                // captured result.
                result = RenameResult::Duplicate;
                return;
            }
        try {
            writeRowAsRead(db, QStringLiteral("SYS_PRINT_NAME_TABLE"),
                           {{QStringLiteral("PRINT_INDEX"), printIndex}, {QStringLiteral("PRINT_NAME"), oldName},
                            {QStringLiteral("PRINT_ID"), printId}},
                           {{QStringLiteral("PRINT_NAME"), newName}, {QStringLiteral("PRINT_ID"), printId}});
        } catch (const DbError &e) {
            // Only a stale row becomes a result; any other database error goes on to the caller.
            // Nothing was written before this point, so the transaction has nothing to take back.
            if (e.kind() != DbError::Kind::ChangedByOther)
                throw;
            result = RenameResult::Changed;
        }
    });
    return result;
}

void removeCatalogue(const QString &db, const QString &printIndex, const QString &printName)
{
    // Matches by title, not id, so every row of the key with this title goes. A title that is not
    // there is no error.
    runSql(db, QStringLiteral("DELETE FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ? AND PRINT_NAME = ?"),
           {printIndex, printName});
}

void removeTemplate(const QString &db, const QString &table, const QString &printIndex, const QString &printId)
{
    checkedTable(table);
    inTransaction(db, [&] {
        // The content goes by id alone, while the catalogue row must also belong to the key.
        // Neither statement's row count is looked at, so a template already gone passes quietly.
        runSql(db, QStringLiteral("DELETE FROM %1 WHERE PRINT_ID = ?").arg(table), {printId});
        runSql(db, QStringLiteral("DELETE FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ? AND PRINT_ID = ?"),
               {printIndex, printId});
    });
}

} // namespace PrintTemplates

} // namespace velmora
