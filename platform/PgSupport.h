#pragma once
// What our PostgreSQL reads share: the libpq connection behind a Qt connection,
// statement text with numbered parameters, bound values in libpq's form, and the
// error of a failed call.
#include "DbError.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QVariantList>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velmora {

class Dialect;

// The libpq connection of an open Qt connection; null for other drivers.
pg_conn *pgHandle(const QSqlDatabase &db);

// `sql` with each '?' mark outside quoted text and comments as $1, $2, ... in order.
QByteArray numberedParams(const QString &sql);

// Bound values as libpq takes them: text (the server infers each type from the
// statement, as a prepared statement's parameters are typed), bytes in binary form.
class PgParams {
public:
    PgParams(const QVariantList &values, const Dialect &dialect);
    int count() const { return int(m_ptrs.size()); }
    const char *const *values() const { return m_ptrs.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }
    const unsigned *types() const { return m_types.data(); }

private:
    std::vector<QByteArray> m_data;
    std::vector<const char *> m_ptrs;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
    std::vector<unsigned> m_types;
};

// The error of a failed result (or of the connection when there is none).
DbError pgError(pg_conn *conn, const pg_result *res, const QString &sql);

// bytea in its text form (hex "\x..." or the escape form) into raw bytes; false when it is neither.
bool decodeBytea(const char *text, int n, QByteArray *out);

} // namespace velmora
