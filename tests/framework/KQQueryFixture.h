/*
 * Builds the schema, the rows and the query wiring with which a test drives cached updates against
 * a real database. createTables comes first, then insertMaster and insertDetail put rows in by
 * plain SQL, and setUpMaster or setUpDetail prepares a TKQQuery that the test opens itself. scalar
 * and countOf read through SQL of their own, so an edit still cached in a query does not show in
 * them until it is applied. column, check and rule only fill descriptors in memory and need no
 * database.
 */
#pragma once
// Fixture tables and queries shared by the query tests: a master table with the
// usual status, verifier, creator and editor columns, its detail rows, a table a
// master row may be referenced from (so that deleting it fails), and a table of
// automatic numbers.
#include "TestSupport.h"
#include "KQFun.h"
#include "KQQueryUnit.h"

#include <QSqlQuery>

namespace kqtest {

using namespace velmora;

// The statements have no IF NOT EXISTS, so the tables must not be there yet. The date and bit
// types come from the connection's dialect, which lets the same schema serve each backend.
inline void createTables(const QString &db)
{
    const Dialect &d = DbRegistry::dialect(db);
    const QString dt = d.typeWord("DATETIME");
    runSql(db, "CREATE TABLE KQ_T_MASTER (REC_ID VARCHAR(16) NOT NULL, NAME VARCHAR(20), AMOUNT NUMERIC(20,2), "
               "NOTE VARCHAR(20), SELL_DATE " + dt + ", STATUS VARCHAR(10), VERIFY_NAME VARCHAR(20), VERIFY_DATE " + dt +
               ", CREATE_NAME VARCHAR(20), CREATE_DATE " + dt + ", EDIT_NAME VARCHAR(20), EDIT_DATE " + dt +
               ", FLAG " + d.typeWord("BIT") + ", CONSTRAINT PK_KQ_T_MASTER PRIMARY KEY (REC_ID))");
    // REC_ID has no foreign key here: a detail row may name a missing master, and details alone do
    // not stop a master from being deleted.
    runSql(db, "CREATE TABLE KQ_T_DETAIL (DETAIL_ID VARCHAR(16) NOT NULL, REC_ID VARCHAR(16), NOTE VARCHAR(20), "
               "STATUS VARCHAR(10), CONSTRAINT PK_KQ_T_DETAIL PRIMARY KEY (DETAIL_ID))");
    // Comes after KQ_T_MASTER because the foreign key refers to it. No ON DELETE action is given,
    // so a referencing row blocks the delete instead of vanishing with its master.
    runSql(db, "CREATE TABLE KQ_T_REF (REF_ID VARCHAR(16) NOT NULL, REC_ID VARCHAR(16), "
               "CONSTRAINT PK_KQ_T_REF PRIMARY KEY (REF_ID), "
               "CONSTRAINT FK_KQ_T_REF FOREIGN KEY (REC_ID) REFERENCES KQ_T_MASTER (REC_ID))");
    runSql(db, "CREATE TABLE KQ_T_COUNTER (ID VARCHAR(24) NOT NULL, NAME VARCHAR(20), "
               "CONSTRAINT PK_KQ_T_COUNTER PRIMARY KEY (ID))");
}

// Each row gets the amount 10.50, so two rows sum to 21.00; the columns not listed stay NULL.
inline void insertMaster(const QString &db, const QString &id, const QString &name, const QString &status = "未审核")
{
    runSql(db, "INSERT INTO KQ_T_MASTER (REC_ID, NAME, AMOUNT, STATUS) VALUES (?, ?, ?, ?)",
           {id, name, Decimal::parse("10.50")->toVariant(), status});
}

inline void insertDetail(const QString &db, const QString &id, const QString &master, const QString &status = "未审核")
{
    runSql(db, "INSERT INTO KQ_T_DETAIL (DETAIL_ID, REC_ID, NOTE, STATUS) VALUES (?, ?, 'n', ?)", {id, master, status});
}

// The order must match the VALUES list in masterUpdate, since SQL pairs the two by position.
inline const char *kMasterColumns =
    "REC_ID, NAME, AMOUNT, NOTE, SELL_DATE, STATUS, VERIFY_NAME, VERIFY_DATE, CREATE_NAME, CREATE_DATE, EDIT_NAME, "
    "EDIT_DATE, FLAG";

inline UpdateSql *masterUpdate(QObject *parent)
{
    auto *u = new UpdateSql(parent);
    u->setInsertSql({QString("INSERT INTO KQ_T_MASTER (%1)").arg(kMasterColumns),
                     "VALUES (:REC_ID, :NAME, :AMOUNT, :NOTE, :SELL_DATE, :STATUS, :VERIFY_NAME, :VERIFY_DATE, "
                     ":CREATE_NAME, :CREATE_DATE, :EDIT_NAME, :EDIT_DATE, :FLAG)"});
    // The key is both set and matched: changing REC_ID from A1 to A2 sets A2 where the row still
    // holds A1, the value before the edit.
    u->setModifySql({"UPDATE KQ_T_MASTER SET REC_ID = :REC_ID, NAME = :NAME, AMOUNT = :AMOUNT, NOTE = :NOTE,",
                     "SELL_DATE = :SELL_DATE, STATUS = :STATUS, VERIFY_NAME = :VERIFY_NAME, VERIFY_DATE = :VERIFY_DATE,",
                     "CREATE_NAME = :CREATE_NAME, CREATE_DATE = :CREATE_DATE, EDIT_NAME = :EDIT_NAME,",
                     "EDIT_DATE = :EDIT_DATE, FLAG = :FLAG", "WHERE REC_ID = :OLD_REC_ID"});
    u->setDeleteSql({"DELETE FROM KQ_T_MASTER WHERE REC_ID = :OLD_REC_ID"});
    return u;
}

// The master query as a form sets it up: cached updates through its update statements.
inline void setUpMaster(TKQQuery &q, const QString &db)
{
    q.setObjectName("Query");
    q.setDatabaseName(db);
    q.setTableName("KQ_T_MASTER");
    q.setSql({"SELECT * FROM KQ_T_MASTER ORDER BY REC_ID"});
    q.setCachedUpdates(true);
    // The query is the parent of its update object, so the two are destroyed together.
    q.setUpdateObject(masterUpdate(&q));
    q.setRequestLive(true);
}

inline UpdateSql *detailUpdate(QObject *parent)
{
    auto *u = new UpdateSql(parent);
    u->setInsertSql({"INSERT INTO KQ_T_DETAIL (DETAIL_ID, REC_ID, NOTE, STATUS) VALUES (:DETAIL_ID, :REC_ID, :NOTE, :STATUS)"});
    // DETAIL_ID and REC_ID are not in the SET list, so a cached change to either never reaches the
    // table.
    u->setModifySql({"UPDATE KQ_T_DETAIL SET NOTE = :NOTE, STATUS = :STATUS WHERE DETAIL_ID = :OLD_DETAIL_ID"});
    u->setDeleteSql({"DELETE FROM KQ_T_DETAIL WHERE DETAIL_ID = :OLD_DETAIL_ID"});
    return u;
}

// The SELECT has no condition on REC_ID, so it returns the details of all masters.
inline void setUpDetail(TKQQuery &q, const QString &db)
{
    q.setObjectName("DetailQuery");
    q.setDatabaseName(db);
    q.setTableName("KQ_T_DETAIL");
    q.setSql({"SELECT * FROM KQ_T_DETAIL ORDER BY DETAIL_ID"});
    q.setCachedUpdates(true);
    q.setUpdateObject(detailUpdate(&q));
}

inline QString scalar(const QString &db, const QString &sql, const QVariantList &params = {})
{
    return GetSQLValueStr(db, sql, params);
}

// The condition is passed without the word WHERE, for example "REC_ID = ?" with one parameter; an
// empty one counts the whole table. A result that is not a number becomes 0.
inline int countOf(const QString &db, const QString &table, const QString &where = QString(),
                   const QVariantList &params = {})
{
    return scalar(db, "SELECT COUNT(*) FROM " + table + (where.isEmpty() ? QString() : " WHERE " + where), params).toInt();
}

// A descriptor of one column.
inline TFieldsData column(const QString &name, const QString &caption, const QString &type = "C", int width = 0,
                          bool visible = true)
{
    TFieldsData d;
    d.FieldName = name;
    d.Caption = caption;
    d.DataType = type;
    d.Width = width;
    d.Visible = visible;
    return d;
}

// A check with one text key term.
inline TCheckData check(const QString &prefix, const QString &field, const QString &key, const QString &message,
                        bool unique, const QString &type = "C")
{
    TCheckData c;
    c.SQLPrefix = prefix;
    // Only the first key is filled; the others keep their defaults. The compared field also serves
    // as the focus field.
    c.Keys[0].FieldName = field;
    c.Keys[0].KeyName = key;
    c.Keys[0].DataType = type;
    c.FocusField = field;
    c.Message = message;
    c.Unique = unique;
    return c;
}

inline TInsertData rule(const QString &field, const QString &kind, const QString &value = QString(),
                        const QString &prefix = QString(), int length = 0, const QString &caption = "编号")
{
    TInsertData r;
    r.FieldName = field;
    r.Kind = kind;
    r.Value = value;
    r.Prefix = prefix;
    r.Length = length;
    r.Caption = caption;
    return r;
}

} // namespace kqtest
