/*
 * Turns an exception that escapes an event handler or a bound control into one message for the
 * user. VelmoraApplication catches it and hands it to HandleApplicationException, which rethrows
 * it to sort it by type. A database error is classified by its kind and its SQLite or PostgreSQL
 * code, and the resulting case picks a Chinese prompt. The routines share the flag behind
 * ErrorHandled: translation sets it when the prompt is enough, and ShowErrorTextUnlessHandled then
 * reads and clears it, so translation has to run first.
 */
#include "ErrorMapUnit.h"
#include "ButtonKeys.h"
#include "DBControls.h"
#include "KQFun.h"
#include "SqliteSupport.h"

#include <QRegularExpression>
#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace velmora {
namespace {

// Takes the leading run of letters in upper case, so " delete from T" gives "DELETE". A statement
// that is empty or opens with a bracket or a comment gives an empty text, which matches no verb.
QString statementVerb(const QString &sql)
{
    const QString s = sql.trimmed();
    int end = 0;
    while (end < s.size() && s.at(end).isLetter())
        ++end;
    return s.left(end).toUpper();
}

DbErrorCase classifySqlite(const DbError &e, int code)
{
    // Constraint failures are told apart by the whole extended code: 1555, 2067 and 787 share the
    // low byte 19, so the masked switch below could not separate a duplicate key from a foreign
    // key.
    switch (code) {
    case 1555: // SQLITE_CONSTRAINT_PRIMARYKEY
    case 2067: // SQLITE_CONSTRAINT_UNIQUE
        return DbErrorCase::DuplicateKey;
    case 787: // SQLITE_CONSTRAINT_FOREIGNKEY: the same code for a missing parent and for existing children
        return statementVerb(e.sql()) == QLatin1String("DELETE") ? DbErrorCase::DetailRecordsExist : DbErrorCase::Other;
    default:
        break;
    }
    // The low byte is the primary result code, so extended variants fall under the same case: 262
    // & 0xff is 6, tables in use.
    switch (code & 0xff) {
    case 6:  // SQLITE_LOCKED
        return DbErrorCase::TablesOpen;
    case 14: // SQLITE_CANTOPEN
    case 26: // SQLITE_NOTADB
        return DbErrorCase::OpenFailed;
    case 18: // SQLITE_TOOBIG
        return DbErrorCase::DataTooLong;
    default:
        return DbErrorCase::Other;
    }
}

DbErrorCase classifyPostgres(const DbError &e, const QString &state)
{
    if (state == QLatin1String("23505"))
        return DbErrorCase::DuplicateKey;
    if (state == QLatin1String("23503")) {
        // The state is the same for a missing parent and for remaining children. The server's
        // English wording tells them apart, and the statement's verb still recognises a delete
        // when the wording differs, as in a translated message.
        const bool children = e.message().contains(QLatin1String("update or delete on table"))
                              || statementVerb(e.sql()) == QLatin1String("DELETE");
        return children ? DbErrorCase::DetailRecordsExist : DbErrorCase::Other;
    }
    if (state == QLatin1String("22001") || state == QLatin1String("22003"))
        return DbErrorCase::DataTooLong;
    if (state == QLatin1String("55006"))
        return DbErrorCase::TablesOpen;
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("3D000") || state == QLatin1String("28000")
        || state == QLatin1String("28P01"))
        return DbErrorCase::OpenFailed;
    return DbErrorCase::Other;
}

QString className(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free, and only after
    // the QString has copied it. When demangling fails the mangled name is used, and free accepts
    // the null pointer.
    char *plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

// False only for an error of kind Statement without a native code; the handler shows such an error
// by its own message and skips the translation.
bool hasEngineEntry(const DbError &e)
{
    return !e.nativeCode().isEmpty() || e.kind() != DbError::Kind::Statement;
}

} // namespace

DbErrorCase classifyDbError(const DbError &e)
{
    // These two kinds settle the case by themselves, whatever native code comes with them.
    if (e.kind() == DbError::Kind::ChangedByOther)
        return DbErrorCase::ChangedByOther;
    if (e.kind() == DbError::Kind::DataTooLong)
        return DbErrorCase::DataTooLong;
    // The server's code decides when there is one (Qt's SQLite driver reports a
    // failed step, a constraint among them, as a connection error).
    const QString code = e.nativeCode().trimmed();
    if (code.isEmpty())
        return e.kind() == DbError::Kind::Connection ? DbErrorCase::OpenFailed : DbErrorCase::Other;
    // The length decides between the backends: 2067 goes to SQLite, while 23505 is also a number
    // but has five characters and goes to PostgreSQL.
    bool numeric = false;
    const int n = code.toInt(&numeric);
    // SQLite gives decimal result codes; a SQLSTATE is five characters and may hold letters.
    if (numeric && code.size() != 5)
        return classifySqlite(e, n);
    if (code.size() == 5)
        return classifyPostgres(e, code.toUpper());
    return DbErrorCase::Other;
}

QString dbErrorCaseMessage(DbErrorCase c)
{
    switch (c) {
    case DbErrorCase::DetailRecordsExist:
        return QStringLiteral("其它的数据库表中存在对该纪录的引用,纪录不能删除");
    case DbErrorCase::OpenFailed:
        return QStringLiteral("数据库打开过程发生错误");
    case DbErrorCase::DuplicateKey:
        return QStringLiteral("数据库主键重复");
    case DbErrorCase::ChangedByOther:
        return QStringLiteral("数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据");
    case DbErrorCase::DataTooLong:
        return QStringLiteral("数据太大,不能保存数据");
    case DbErrorCase::TablesOpen:
        return QStringLiteral("有未关闭的数据表");
    case DbErrorCase::Other:
        break;
    }
    return QStringLiteral("数据库操作错误");
}

QString dbErrorTechnicalText(const DbError &e)
{
    QString text = QStringLiteral("DbError:ErrorCode:");
    if (hasEngineEntry(e))
        text += QStringLiteral(" (") + e.nativeCode() + QLatin1Char(')');
    return text + QLatin1Char('\t') + e.message();
}

bool &ErrorHandled()
{
    // One flag for the whole process, handed out by reference so that callers assign to it
    // directly.
    static bool handled = false;
    return handled;
}

QString dbErrorUserMessage(const DbError &e)
{
    // An amount the platform refused before writing carries its own message, naming the field.
    if (e.kind() == DbError::Kind::DataTooLong && e.nativeCode() == QLatin1String(kInexactDecimalCode))
        return e.message();
    return dbErrorCaseMessage(classifyDbError(e));
}

void TranslateDBError(const DbError &e)
{
    ErrorHandled() = true;
    const DbErrorCase c = classifyDbError(e);
    ShowPromptMsg(dbErrorUserMessage(e));
    // For Other the prompt is only general, so the flag is cleared again and the
    // ShowErrorTextUnlessHandled call that follows adds the technical text.
    if (c == DbErrorCase::Other)
        ErrorHandled() = false;
}

void TranslateConvertError(const QString &message, const QString &field)
{
    ErrorHandled() = true;
    const QString sep = QStringLiteral("-");
    // For the message "'2023-02-30' is not an existing date" the capture is 2023-02-30, which is
    // put before the hint, itself preceded by the field and a colon when a field is given.
    static const QRegularExpression quotedText(QStringLiteral("^'(.*)' is not an existing date$"));
    if (const auto m = quotedText.match(message); m.hasMatch())
        ShowPromptMsg((field.isEmpty() ? QString() : field + QStringLiteral(": ")) + m.captured(1) +
                      QStringLiteral(" 这一天不存在,请输入存在的日期"));
    else if (message.contains(QLatin1String("is not a valid date")))
        ShowPromptMsg(QStringLiteral("请按格式YYYY%1MM%2DD 输入日期").arg(sep, sep));
    else if (message.contains(QLatin1String("Format '%d' invalid or incompatible with argument")))
        ShowPromptMsg(QStringLiteral("指定的格式与参数类型不匹配!"));
    else
        ShowPromptMsg(message);
}

void ShowErrorTextUnlessHandled(const QString &text)
{
    if (!ErrorHandled())
        ShowErrorMsg(text);
    // Cleared whether or not the text was shown, so one translated error silences only its own
    // technical text.
    ErrorHandled() = false;
}

void HandleApplicationException(QObject *sender, std::exception_ptr error)
{
    Q_UNUSED(sender);
    try {
        // A conversion error leaves the flag set when it is done, so each run starts by clearing
        // it; otherwise the next error's text could be suppressed.
        ErrorHandled() = false;
        // Rethrowing inside an inner try sorts the error by type, the first matching handler
        // winning, so std::exception and the catch-all stay last. The outer try takes whatever the
        // message routines themselves throw.
        try {
            std::rethrow_exception(error);
        } catch (const AbortError &) {
            // A silent abort: the user has been told already.
        } catch (const DbError &e) {
            if (hasEngineEntry(e)) {
                TranslateDBError(e);
                ShowErrorTextUnlessHandled(dbErrorTechnicalText(e));
            } else {
                ShowErrorTextUnlessHandled(QStringLiteral("DbError:") + e.message());
            }
        } catch (const ConvertError &e) {
            TranslateConvertError(e.message(), e.field());
        } catch (const std::exception &e) {
            ShowErrorTextUnlessHandled(className(e) + QLatin1Char(':') + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            ShowErrorTextUnlessHandled(QStringLiteral("Exception:unknown error"));
        }
    } catch (...) {
        // The handler never raises: a failure while showing a message is dropped.
        ErrorHandled() = false;
    }
}

VelmoraApplication::VelmoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // Errors raised inside bound controls end in the same messages.
    setControlErrorHandler([](QWidget *w, std::exception_ptr e) { HandleApplicationException(w, e); });
}

bool VelmoraApplication::notify(QObject *receiver, QEvent *event)
{
    // Exceptions must not pass through Qt's event loop, so both the key handling and the delivery
    // sit inside the try. After a failure the event is reported as not handled.
    try {
        // Enter on a focused button presses it before any form or filter sees the key.
        if (HandleButtonKeys(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleApplicationException(receiver, std::current_exception());
        return false;
    }
}

} // namespace velmora
