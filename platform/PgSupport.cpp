/*
 * Lets code that holds a Qt connection call libpq directly. pgHandle digs the raw connection out
 * of the Qt driver, numberedParams rewrites the statement's marks, and PgParams lays the values
 * out as the parallel arrays libpq takes. pgError and decodeBytea then turn what comes back into
 * an error object or raw bytes.
 */
#include "PgSupport.h"
#include "Dialect.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>

namespace velmora {

pg_conn *pgHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // PGconn is a typedef of pg_conn, so the driver's variant may carry either name. Its data is
    // the pointer itself, hence the cast to a pointer to a pointer.
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(v.constData());
    return nullptr;
}

// Copies the text byte by byte, numbering the free marks: "a = ? AND b = '?' AND c = ?" becomes "a
// = $1 AND b = '?' AND c = $2".
QByteArray numberedParams(const QString &sql)
{
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 16);
    int next = 1;
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = in[i];
        if (c == '\'' || c == '"') {
            // Quoted text or name as it stands (a doubled quote stays inside).
            qsizetype j = i + 1;
            while (j < n && in[j] != c)
                ++j;
            // Without a closing quote j ends at n, and the min keeps the copy inside the text: for
            // 'ab with n = 3 it takes 3 bytes.
            out.append(in.constData() + i, std::min(j, n - 1) - i + 1);
            i = j;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            qsizetype j = in.indexOf('\n', i);
            if (j < 0)
                j = n;
            out.append(in.constData() + i, j - i);
            // Steps back one so that the loop's ++i lands on the line break, which is then copied
            // as an ordinary character.
            i = j - 1;
        } else if (c == '?') {
            out += '$';
            out += QByteArray::number(next++);
        } else {
            out += c;
        }
    }
    return out;
}

// The pointers lead into the byte arrays kept in m_data, so this object must outlive the libpq
// call that reads values().
PgParams::PgParams(const QVariantList &values, const Dialect &dialect)
{
    m_data.reserve(size_t(values.size()));
    for (const QVariant &raw : values) {
        const QVariant v = dialect.bindable(raw);
        int format = 0;
        unsigned type = 0;
        bool null = !v.isValid() || v.isNull();
        QByteArray data;
        if (!null) {
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
            case QMetaType::UShort:
                data = QByteArray::number(v.toLongLong());
                break;
            case QMetaType::ULongLong:
                data = QByteArray::number(v.toULongLong());
                break;
            case QMetaType::Double:
                data = QByteArray::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::Bool:
                // Read as a boolean or as a number alike.
                data = v.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
                break;
            case QMetaType::QByteArray:
                data = v.toByteArray();
                // In Qt 6 a variant holding a null byte array is not null itself, so the array has
                // to be asked too.
                null = data.isNull();
                format = 1;
                type = 17; // bytea
                break;
            default:
                data = v.toString().toUtf8();
                break;
            }
        }
        m_data.push_back(data);
        // libpq reads a null pointer as SQL NULL, so an empty but present value needs a pointer to
        // an empty string.
        m_ptrs.push_back(null ? nullptr : (m_data.back().isNull() ? "" : m_data.back().constData()));
        m_lengths.push_back(int(m_data.back().size()));
        m_formats.push_back(format);
        m_types.push_back(type);
    }
}

DbError pgError(pg_conn *conn, const pg_result *res, const QString &sql)
{
    const char *msg = res ? PQresultErrorMessage(res) : nullptr;
    if (!msg || !*msg)
        msg = PQerrorMessage(conn);
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const bool lost = PQstatus(conn) != CONNECTION_OK;
    return DbError(QString::fromUtf8(msg).trimmed(), state ? QString::fromLatin1(state) : QString(), sql,
                   lost ? DbError::Kind::Connection : DbError::Kind::Statement);
}

bool decodeBytea(const char *text, int n, QByteArray *out)
{
    if (n < 2 || text[0] != '\\' || text[1] != 'x' || (n % 2) != 0) {
        // The escape form (the Qt driver asks the server for it): libpq's own decoding.
        size_t len = 0;
        // PQunescapeBytea takes no length, so on this path text must end with a zero byte whatever
        // n says.
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(text), &len);
        if (!raw)
            return false;
        *out = QByteArray(reinterpret_cast<const char *>(raw), qsizetype(len));
        PQfreemem(raw);
        return true;
    }
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Two digits make one byte: "\x4142" has n = 6 and gives 2 bytes, "AB". After a bad digit
    // false is returned with out already resized, so its content must then be ignored.
    out->resize((n - 2) / 2);
    char *p = out->data();
    for (int i = 2; i < n; i += 2) {
        const int hi = hex(text[i]), lo = hex(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        *p++ = char(hi << 4 | lo);
    }
    return true;
}

} // namespace velmora
