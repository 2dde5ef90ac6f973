/*
 * Reads and writes settings held as rows of database tables, either shared by name or kept per
 * user. Yes/no settings are stored as text and compared with one constant. Values are bound as
 * query parameters, so names and texts need no quoting. Only the write catches database errors;
 * the reads have no handler of their own.
 */
#include "NamedSettings.h"
#include "KQFun.h"

#include <QSqlQuery>

namespace velmora::shellsettings {
namespace {
const QString kDb = QString::fromLatin1(kMainDatabaseName);
const QString kYes = QStringLiteral("是");
} // namespace

QString ReadIdValue(const QString &nameId)
{
    return GetSQLValueStr(kDb, QStringLiteral("SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = ?"), {nameId});
}

// Only the exact text 是 counts as true; any other value is false.
bool ReadIdFlag(const QString &nameId) { return ReadIdValue(nameId) == kYes; }

void WriteIdValue(const QString &nameId, const QString &value)
{
    bool ok = false;
    try {
        // The count decides between update and insert, so a first write creates the row.
        const Decimal n = GetSQLValueFloat(kDb, QStringLiteral("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID = ?"), {nameId});
        if (n > Decimal(0))
            ok = ExecSQL(kDb, QStringLiteral("UPDATE SYS_ID_TABLE SET AUTO_ID = ? WHERE NAME_ID = ?"), {value, nameId});
        else
            ok = ExecSQL(kDb, QStringLiteral("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (?, ?)"), {nameId, value});
    } catch (const DbError &) {
        ok = false;
    }
    // A thrown DbError and a false result from ExecSQL end in the same message.
    if (!ok)
        ShowPromptMsg(QStringLiteral("参数保存过程发生错误"));
}

bool ReadAwakeFlag(const QString &userId, const QString &nameId)
{
    return GetSQLValueStr(kDb, QStringLiteral("SELECT AUTO_ID FROM SYS_AWAKE_TABLE WHERE NAME_ID = ? AND USE_ID = ?"),
                          {nameId, userId}) == kYes;
}

bool ReadPayDatePrompt(const QString &userId, bool &enabled, int &days)
{
    // Both outputs are set first, so a user without a row gets defined values.
    enabled = false;
    days = 0;
    auto q = OpenSQLQuery(kDb, QStringLiteral("SELECT PAY_DATE_PROMPT, PAY_DATE_PROMPT_DAY FROM SYS_PAY_DATE_PROMPT_TABLE "
                                              "WHERE USE_ID = ?"), {userId});
    if (q->next()) {
        enabled = q->value(0).toString() == kYes;
        bool ok = false;
        const Decimal d = Decimal::fromVariant(q->value(1), &ok);
        // The day count is rounded to a whole number, so 2.6 gives 3; a value that does not
        // convert gives 0.
        days = ok ? int(d.rounded(0).toLongLong()) : 0;
    }
    return true;
}

} // namespace velmora::shellsettings
