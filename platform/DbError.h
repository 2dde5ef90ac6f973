#pragma once
#include <QString>
#include <stdexcept>

namespace velmora {

// A database failure as the caller sees it: the driver's text, the backend's own
// code (SQLite extended result code or PostgreSQL SQLSTATE) and the statement.
class DbError : public std::runtime_error {
public:
    enum class Kind { Statement, Connection, ChangedByOther, DataTooLong };

    DbError(const QString &message, const QString &nativeCode = {}, const QString &sql = {},
            Kind kind = Kind::Statement)
        : std::runtime_error(message.toStdString()), m_message(message), m_native(nativeCode),
          m_sql(sql), m_kind(kind) {}

    QString message() const { return m_message; }
    // SQLite: the extended result code as decimal text; PostgreSQL: the five-character SQLSTATE.
    QString nativeCode() const { return m_native; }
    QString sql() const { return m_sql; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    QString m_native;
    QString m_sql;
    Kind m_kind;
};

// The refusal of a save or delete whose row another workstation changed or deleted
// since it was read (`rows`: what the statement changed instead of one row).
inline DbError changedByOtherError(const QString &sql, int rows)
{
    return DbError(QStringLiteral("数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"),
                   QString::number(rows), sql, DbError::Kind::ChangedByOther);
}

// A refusal that the user has already been told about (or needs no telling): it
// unwinds the current operation and the exception handler shows nothing.
class AbortError : public std::exception {
public:
    const char *what() const noexcept override { return "operation aborted"; }
};

// A text that does not convert to a field's type. The message follows the platform's
// wording ("'abc' is not a valid date"), which the exception handler recognises.
class ConvertError : public std::runtime_error {
public:
    enum class Kind { Date, Number, Integer, Boolean, Other };
    ConvertError(const QString &message, Kind kind = Kind::Other, const QString &field = QString())
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind), m_field(field) {}
    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }
    // The caption of the field the text was meant for, when known.
    QString field() const { return m_field; }

private:
    QString m_message;
    Kind m_kind;
    QString m_field;
};

// A misuse of a dataset: a field that does not exist, an operation in the wrong state.
class DatasetError : public std::runtime_error {
public:
    explicit DatasetError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace velmora
