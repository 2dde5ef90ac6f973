/*
 * Holds the program's shared globals and reads or writes the settings in the main database, the
 * server's clock, region and department names and conditions, and the local settings key. Database
 * reads let DbError pass to the caller; the writers show a message and return false. Some state
 * outlives a call: decimal settings are kept per main database, while clock readings and house
 * keys are kept only as long as a ServerClockMemo or HouseKeyMemo object lives. ReadServerDateTime
 * fills the date globals that StampDate reads.
 */
#include "KQGlobalUnit.h"
#include "NumberFormats.h"
#include "KQChildUnit.h"

#include <QHash>

#include "KQFun.h"
#include "Prompt.h"
#include "Settings.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>

namespace velmora {

Globals::Globals()
{
    RoomFieldCaption.insert(QStringLiteral("SELL_AREA"), QStringLiteral("销售面积"));
    RoomFieldCaption.insert(QStringLiteral("CLIENT_PHONE"), QStringLiteral("联系电话"));
    RoomFieldCaption.insert(QStringLiteral("SELL_EMPLOYEE_NAME"), QStringLiteral("销售代表"));
}

// Built on the first call, so code that runs during static initialisation can use it too.
Globals &G()
{
    static Globals g;
    return g;
}

// Assigns into the same object, so references taken from G() stay valid, and the constructor's
// captions are back in place.
void resetGlobals() { G() = Globals(); }

// Settings in the database, the server's clock, region names and conditions, and
// the settings key.

namespace {

QString mainDb() { return QString::fromLatin1(kMainDatabaseName); }

const QString kSaveSettingFailed = QStringLiteral("参数保存过程发生错误");

// Counts the rows a key selects; -1 when the statement fails.
int countRows(const QString &sql, const QVariantList &params)
{
    try {
        return int(GetSQLValueFloat(mainDb(), sql, params).toLongLong());
    } catch (const DbError &) {
        return -1;
    }
}

// Update when a row exists, else insert; the message on failure.
bool upsert(const QString &countSql, const QVariantList &keyParams, const QString &updateSql,
            const QVariantList &updateParams, const QString &insertSql, const QVariantList &insertParams,
            const QString &failure)
{
    // A failed count is -1 and skips both statements, so an unreadable table is not taken for a
    // missing row.
    const int n = countRows(countSql, keyParams);
    bool ok = n >= 0;
    if (ok)
        ok = n > 0 ? ExecSQL(mainDb(), updateSql, updateParams) : ExecSQL(mainDb(), insertSql, insertParams);
    if (!ok)
        ShowPromptMsg(failure);
    return ok;
}

// Goes through the text form, so a number column and a text column holding a number are read the
// same way; NULL is read as empty text.
int roundedInt(const QVariant &v)
{
    return int(StrToMoney(v.isNull() ? QString() : v.toString()).rounded(0).toLongLong());
}

QString text(const QSqlQuery &q, int i)
{
    const QVariant v = q.value(i);
    return v.isNull() ? QString() : v.toString();
}

// `found` tells a missing row from one whose columns are empty; chainDown ends its walk on the
// first.
struct TreeRow {
    bool found = false;
    QString value;
    QString prior;
};

// One column and PRIOR_ID of a tree row.
TreeRow treeRow(const QString &table, const QString &keyColumn, const QString &column, const QString &id)
{
    // Table and column names cannot be bound, so they go into the text and must come from the
    // program; only the id is a parameter.
    auto q = OpenSQLQuery(mainDb(), QStringLiteral("SELECT %1, PRIOR_ID FROM %2 WHERE %3 = ?").arg(column, table, keyColumn),
                          {id});
    TreeRow row;
    if (q->next()) {
        row.found = true;
        row.value = text(*q, 0);
        // Trimmed because a padded id would match neither kRootRegionID nor the next row's key.
        row.prior = text(*q, 1).trimmed();
    }
    return row;
}

// The values of `column` from the top of the chain down to `id`. The walk goes up
// while rows exist; with `stopBelowRoot` it ends at a node whose parent is the root.
// A node met twice ends it too (a broken tree never loops).
QStringList chainDown(const QString &table, const QString &keyColumn, const QString &column, const QString &id,
                      bool stopBelowRoot)
{
    QStringList values;
    QSet<QString> seen;
    QString cur = id;
    while (!seen.contains(cur)) {
        seen.insert(cur);
        const TreeRow row = treeRow(table, keyColumn, column, cur);
        if (!row.found)
            break;
        // The walk goes upwards, so each value is put in front: from 001002 with parent 001 the
        // list becomes the value of 001, then that of 001002.
        values.prepend(row.value);
        // Tested after the value is added, so the node just below the root is still part of the
        // result. Without the flag the root's own row, if there is one, comes first in the list.
        if (stopBelowRoot && row.prior == kRootRegionID)
            break;
        cur = row.prior;
    }
    return values;
}

// For id 001002, 2 levels and alias R this gives " SUBSTR(R.REGION_RECORD_ID,1,6) = '001002'". The
// id is compared whole, so it should be 3 * levels characters long. No levels give empty text,
// that is, no condition.
QString prefixCondition(const QString &column, const QString &id, int levels, const QString &alias)
{
    if (levels <= 0)
        return QString();
    const QString target = alias.isEmpty() ? column : alias + QLatin1Char('.') + column;
    QString literal = id;
    // The id becomes part of the statement instead of being bound, so its quotes are doubled. It
    // is also filled in last, where a percent sign in it can no longer be taken for a marker.
    literal.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral(" SUBSTR(%1,1,%2) = '%3'").arg(target).arg(3 * levels).arg(literal);
}

void registryError()
{
    PromptService::instance().message(QApplication::activeWindow(), kPromptCaption, QStringLiteral("注册表打开错误"),
                                      PromptService::Icon::Warning);
}

// The settings key, or null (after the message) when it cannot be opened.
std::unique_ptr<QSettings> openKey(bool forWriting)
{
    auto s = Settings::open();
    // Write access is asked for only when writing, so a read-only key can still be read.
    if (s->status() != QSettings::NoError || (forWriting && !s->isWritable())) {
        registryError();
        return nullptr;
    }
    return s;
}

} // namespace

QString ReadIdValue(const QString &nameId)
{
    return GetSQLValueStr(mainDb(), QStringLiteral("SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = ?"), {nameId});
}

// Trimmed in case the column pads its value; a missing row reads as empty text.
bool ReadIdFlag(const QString &nameId) { return ReadIdValue(nameId).trimmed() == kYes; }

// Parameters bind by position: the value comes first in the UPDATE and second in the INSERT.
bool WriteIdValue(const QString &nameId, const QString &value)
{
    return upsert(QStringLiteral("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID = ?"), {nameId},
                  QStringLiteral("UPDATE SYS_ID_TABLE SET AUTO_ID = ? WHERE NAME_ID = ?"), {value, nameId},
                  QStringLiteral("INSERT INTO SYS_ID_TABLE (NAME_ID, AUTO_ID) VALUES (?, ?)"), {nameId, value},
                  kSaveSettingFailed);
}

bool ReadAwakeFlag(const QString &userId, const QString &nameId)
{
    return GetSQLValueStr(mainDb(), QStringLiteral("SELECT AUTO_ID FROM SYS_AWAKE_TABLE WHERE NAME_ID = ? AND USE_ID = ?"),
                          {nameId, userId})
               .trimmed() == kYes;
}

// The row is found by name and user together, so each user has a separate flag. The three
// statements take their parameters in different orders.
bool WriteAwakeFlag(const QString &userId, const QString &nameId, const QString &value)
{
    return upsert(QStringLiteral("SELECT COUNT(*) FROM SYS_AWAKE_TABLE WHERE NAME_ID = ? AND USE_ID = ?"), {nameId, userId},
                  QStringLiteral("UPDATE SYS_AWAKE_TABLE SET AUTO_ID = ? WHERE NAME_ID = ? AND USE_ID = ?"),
                  {value, nameId, userId},
                  QStringLiteral("INSERT INTO SYS_AWAKE_TABLE (NAME_ID, AUTO_ID, USE_ID) VALUES (?, ?, ?)"),
                  {nameId, value, userId}, kSaveSettingFailed);
}

PayDatePrompt ReadPayDatePrompt(const QString &userId)
{
    auto q = OpenSQLQuery(mainDb(),
                          QStringLiteral("SELECT PAY_DATE_PROMPT, PAY_DATE_PROMPT_DAY FROM SYS_PAY_DATE_PROMPT_TABLE "
                                         "WHERE USE_ID = ?"),
                          {userId});
    // A user without a row gets the defaults of PayDatePrompt.
    PayDatePrompt p;
    if (q->next()) {
        p.Enabled = text(*q, 0).trimmed() == kYes;
        p.Days = roundedInt(q->value(1));
    }
    return p;
}

bool WritePayDatePrompt(const QString &userId, bool enabled, int days)
{
    const QString flag = enabled ? kYes : kNo;
    return upsert(QStringLiteral("SELECT COUNT(*) FROM SYS_PAY_DATE_PROMPT_TABLE WHERE USE_ID = ?"), {userId},
                  QStringLiteral("UPDATE SYS_PAY_DATE_PROMPT_TABLE SET PAY_DATE_PROMPT = ?, PAY_DATE_PROMPT_DAY = ? "
                                 "WHERE USE_ID = ?"),
                  {flag, days, userId},
                  QStringLiteral("INSERT INTO SYS_PAY_DATE_PROMPT_TABLE (USE_ID, PAY_DATE_PROMPT, PAY_DATE_PROMPT_DAY) "
                                 "VALUES (?, ?, ?)"),
                  {userId, flag, days}, QStringLiteral("设置保存过程发生错误"));
}

DecimalSetting ReadDecimalSetting(const QString &formName)
{
    auto q = OpenSQLQuery(mainDb(),
                          QStringLiteral("SELECT DECIMAL_NUMBER, SET_ABANDON FROM KQ_DECIMAL_TABLE WHERE FORM_NAME = ?"),
                          {formName});
    // Without a row the defaults of DecimalSetting are returned, and for the two forms below they
    // also become the places shown.
    DecimalSetting s;
    if (q->next()) {
        s.Decimals = roundedInt(q->value(0));
        s.RoundMode = text(*q, 1).trimmed();
    }
    // The places numbers are shown with follow the settings as last read.
    if (formName == kMoneyDecimalForm)
        SetNumberPlaces(NumberKind::Money, s.Decimals);
    else if (formName == kPriceDecimalForm)
        SetNumberPlaces(NumberKind::Price, s.Decimals);
    return s;
}

namespace {
struct KeptDecimals {
    QString database; // the main database the settings were read from
    QHash<QString, DecimalSetting> settings;
};
KeptDecimals &keptDecimals()
{
    static KeptDecimals kept;
    return kept;
}
// The main database keeps one name whatever it is connected to, so the connection's own parameters
// are joined to tell one database from another.
QString mainDatabaseIdentity()
{
    const ConnectionParams c = DbRegistry::conn(mainDb());
    return QStringLiteral("%1|%2|%3|%4|%5").arg(int(c.backend)).arg(c.filePath, c.host).arg(c.port).arg(c.database);
}
} // namespace

// Reads a form's setting once and then answers from memory, so a changed row is seen only after
// ForgetDecimalSettings or a switch of the main database.
DecimalSetting KeptDecimalSetting(const QString &formName)
{
    KeptDecimals &kept = keptDecimals();
    const QString database = mainDatabaseIdentity();
    if (kept.database != database) {
        kept.settings.clear();
        kept.database = database;
    }
    auto it = kept.settings.constFind(formName);
    if (it != kept.settings.constEnd())
        return *it;
    // Read before anything is stored: if the read throws, nothing is kept and the next call tries
    // again.
    const DecimalSetting s = ReadDecimalSetting(formName);
    kept.settings.insert(formName, s);
    return s;
}

void ForgetDecimalSettings() { keptDecimals().settings.clear(); }

namespace {
// `depth` counts the living memo objects. A reading pairs the server's time with a timer started
// at that moment; shownSeconds of -1 means no text has been made yet, since elapsed seconds are
// never negative.
struct ServerClocks {
    int depth = 0;
    struct Reading {
        QDateTime at;
        QElapsedTimer since;
        qint64 shownSeconds = -1;
        QString shown;
    };
    QHash<QString, Reading> readings;
};
ServerClocks &serverClocks()
{
    static ServerClocks clocks;
    return clocks;
}
} // namespace

ServerClockMemo::ServerClockMemo() { ++serverClocks().depth; }

ServerClockMemo::~ServerClockMemo()
{
    // Memos may nest; only the end of the last one drops the readings.
    if (--serverClocks().depth == 0)
        serverClocks().readings.clear();
}

// While a memo lives, the server is asked once per database and later calls add the time elapsed
// since. A reading of 10:00:00 asked for again 2500 ms later gives 2500 / 1000 = 2, so 10:00:02.
// The first call returns the server's text as it came, later ones the text in kDateTimeFormat.
QString ServerNowText(const QString &db)
{
    ServerClocks &clocks = serverClocks();
    if (clocks.depth > 0) {
        const auto it = clocks.readings.find(db);
        if (it != clocks.readings.end()) {
            // The text changes once a second: it is written out only then.
            const qint64 seconds = it->since.elapsed() / 1000;
            if (seconds != it->shownSeconds) {
                it->shownSeconds = seconds;
                it->shown = it->at.addSecs(seconds).toString(QLatin1String(kDateTimeFormat));
            }
            return it->shown;
        }
    }
    const Dialect &d = DbRegistry::dialect(db);
    const QString now = GetSQLValueStr(db, QStringLiteral("SELECT %1 AS GDATE").arg(d.nowTextExpr()));
    if (clocks.depth > 0) {
        // Only a time that reads as one is kept: anything else is read again next time.
        const QDateTime at = QDateTime::fromString(now.trimmed().left(19), QLatin1String(kDateTimeFormat));
        if (at.isValid()) {
            ServerClocks::Reading &r = clocks.readings[db];
            r.at = at;
            r.since.start();
            r.shownSeconds = -1;
        }
    }
    return now;
}

void ReadServerDateTime()
{
    Globals &g = G();
    if (g.CurrentSqlType != urSql_Server) {
        // Here the date comes from the local clock and ServerTime is left as it was.
        g.ServerDate = QDate::currentDate().toString(QLatin1String(kDateFormat));
        g.ServerDateValue = QDate::fromString(g.ServerDate, QLatin1String(kDateFormat));
        return;
    }
    // The server's text read last and what it gave (kept only when it read as a date and a time).
    static struct {
        QString text, date, time;
        QDate value;
    } last;
    const QString now = ServerNowText(mainDb()).trimmed();
    // Unchanged text skips the parsing. From "2024-05-01 10:20:30" the first 10 characters give
    // the date and the 8 from position 11 the time, kept as "10:20".
    if (now.isEmpty() || now != last.text) {
        const QDate date = QDate::fromString(now.left(10), QLatin1String(kDateFormat));
        const QTime time = QTime::fromString(now.mid(11, 8), QStringLiteral("hh:mm:ss"));
        // The local clock is read once for both parts, so a fallback date and time cannot fall on
        // either side of midnight.
        const QDateTime local = date.isValid() && time.isValid() ? QDateTime() : QDateTime::currentDateTime();
        last.date = (date.isValid() ? date : local.date()).toString(QLatin1String(kDateFormat));
        last.time = (time.isValid() ? time : local.time()).toString(QStringLiteral("hh:mm"));
        last.value = QDate::fromString(last.date, QLatin1String(kDateFormat));
        // After a fallback the text is left empty, so the next call parses again instead of
        // repeating an old local time.
        last.text = date.isValid() && time.isValid() ? now : QString();
    }
    g.ServerDate = last.date;
    g.ServerTime = last.time;
    g.ServerDateValue = last.value;
}

// With the main database closed, the date last read is used; today's local date serves only when
// there is no valid one.
QDate StampDate()
{
    if (DbRegistry::isOpen(mainDb()))
        ReadServerDateTime();
    const QDate d = G().ServerDateValue;
    return d.isValid() ? d : QDate::currentDate();
}

// A single blank stands for no user, so the result is never empty.
QString StampUserName() { return G().CurrentUserName.isEmpty() ? QStringLiteral(" ") : G().CurrentUserName; }

QString BuildRegionPrefixCondition(const QString &regionId, int levels, const QString &alias)
{
    return prefixCondition(QStringLiteral("REGION_RECORD_ID"), regionId, levels, alias);
}

// Six characters give (6 + 1) / 3 = 2 levels and seven give 8 / 3 = 2; an id of one character
// gives 0 and so no condition.
QString BuildRegionCondition(const QString &regionId, const QString &alias)
{
    // Length / 3 rounded to the nearest whole number of levels.
    return BuildRegionPrefixCondition(regionId, (int(regionId.size()) + 1) / 3, alias);
}

QString BuildCompanyCondition(const QString &companyId, int levels, const QString &alias)
{
    return prefixCondition(QStringLiteral("COMPANY_ID"), companyId, levels, alias);
}

// Climbs to the ancestor whose parent is the root and returns that ancestor's id, or '' for the
// root itself and when the root is not reached.
QString GetRootRegionID(const QString &regionId)
{
    if (regionId == kRootRegionID)
        return QString();
    QSet<QString> seen;
    QString cur = regionId;
    while (!seen.contains(cur)) {
        seen.insert(cur);
        const QString parent =
            GetSQLValueStr(mainDb(), QStringLiteral("SELECT PRIOR_ID FROM KQ_REGION_TABLE WHERE REGION_RECORD_ID = ?"), {cur})
                .trimmed();
        if (parent == kRootRegionID)
            return cur;
        // This also ends the walk for an unknown id: its parent reads as '', the next lookup of ''
        // gives '' again, and the two are equal.
        if (parent == cur || parent == QLatin1String("G002"))
            return QString();
        cur = parent;
    }
    return QString();
}

// Does not stop below the root, so the root's own name, if it has a row, leads the text;
// MakeHouseAddress leaves it out.
QString MakeRegionFullName(const QString &regionId)
{
    return chainDown(QStringLiteral("KQ_REGION_TABLE"), QStringLiteral("REGION_RECORD_ID"), QStringLiteral("REGION_NAME"),
                     regionId, false)
        .join(QString());
}

namespace {
struct HouseKeys {
    int depth = 0;
    QHash<QString, QString> address;
    QHash<QString, QString> order;
};
HouseKeys &houseKeys()
{
    static HouseKeys keys;
    return keys;
}
// The memo's value of `id`, made by `make` once while a memo lives.
template <typename Make> QString remembered(QHash<QString, QString> &memo, const QString &id, Make &&make)
{
    // With no HouseKeyMemo alive nothing is stored, so each call sees the tree as it is now.
    // Inside a memo, a region renamed after its first use keeps the old text.
    if (houseKeys().depth == 0)
        return make();
    auto it = memo.constFind(id);
    if (it == memo.constEnd())
        it = memo.insert(id, make());
    return *it;
}
} // namespace

HouseKeyMemo::HouseKeyMemo() { ++houseKeys().depth; }

// The last memo to end empties both maps, so a later memo starts from fresh reads.
HouseKeyMemo::~HouseKeyMemo()
{
    if (--houseKeys().depth == 0) {
        houseKeys().address.clear();
        houseKeys().order.clear();
    }
}

QString MakeHouseAddress(const QString &regionId)
{
    // Answered ahead of the memo, so a change of the company name shows at once.
    if (regionId == kRootRegionID)
        return G().CompanyName;
    return remembered(houseKeys().address, regionId, [&] {
        return chainDown(QStringLiteral("KQ_REGION_TABLE"), QStringLiteral("REGION_RECORD_ID"), QStringLiteral("REGION_NAME"),
                         regionId, true)
            .join(QString());
    });
}

QString MakeHouseOrderID(const QString &regionId)
{
    if (regionId == kRootRegionID)
        return QString();
    return remembered(houseKeys().order, regionId, [&] {
        QString key;
        // The parts are joined from the top level down, so keys compare by the higher levels
        // first; each part is padded to keep the levels aligned.
        for (const QString &order : chainDown(QStringLiteral("KQ_REGION_TABLE"), QStringLiteral("REGION_RECORD_ID"),
                                              QStringLiteral("ORDER_ID"), regionId, true))
            key += RightZeroPad(order, 3);
        return key;
    });
}

// Uses the address stored with the room and does not walk the region tree; an unknown room gives
// ''.
QString GetRoomAddress(const QString &roomRecordId)
{
    auto q = OpenSQLQuery(mainDb(), QStringLiteral("SELECT HOUSE_ADD, ROOM_ID FROM KQ_ROOM_TABLE WHERE ROOM_RECORD_ID = ?"),
                          {roomRecordId});
    if (!q->next())
        return QString();
    return text(*q, 0) + text(*q, 1);
}

// The walk tests for kRootRegionID here too, so the company tree has to hang from that same id for
// the name to begin just below the root.
QString MakeDeptFullName(const QString &companyId)
{
    return chainDown(QStringLiteral("SYS_COMPANY_TABLE"), QStringLiteral("COMPANY_ID"), QStringLiteral("COMPANY_NAME"),
                     companyId, true)
        .join(QString());
}

bool WriteRegString(const QString &name, const QString &value)
{
    auto s = openKey(true);
    if (!s)
        return false;
    s->setValue(name, value);
    // QSettings may put off writing; sync forces it now, so that the status below shows whether
    // this value was stored.
    s->sync();
    if (s->status() != QSettings::NoError) {
        registryError();
        return false;
    }
    return true;
}

// A key that cannot be opened gives '' after the message, the same result as a name that is not
// there.
QString ReadRegString(const QString &name)
{
    auto s = openKey(false);
    return s ? s->value(name).toString() : QString();
}

// `value` comes in as the caller's default and is replaced only by text that reads as an integer.
// The text is passed on as stored, so "007" stays "007".
void ReadRegIntString(const QString &name, QString &value)
{
    auto s = openKey(false);
    if (!s)
        return;
    const QString stored = s->value(name).toString();
    bool ok = false;
    stored.toInt(&ok);
    if (ok)
        value = stored;
}

bool ProjectRightsApply(const TUserRights &rights)
{
    return G().RegionRightsEnabled && !G().IsSystemUser && !rights.Currency;
}

// Both arguments go into the SQL as they are, so userParam should be a placeholder such as ?, with
// the user id bound by the caller.
QString ProjectRightsCondition(const QString &projectColumn, const QString &userParam)
{
    return projectColumn + QStringLiteral(" IN (SELECT REGION_RECORD_ID FROM SYS_USER_REGION_RIGHT_TABLE WHERE USE_ID = ") +
           userParam + QLatin1Char(')');
}

// Ids take three characters a level, so the first three name the top one: 001002003 belongs to
// 001. The result can serve as projectColumn above.
QString ProjectOfRegion(const QString &regionColumn) { return QStringLiteral("SUBSTR(%1,1,3)").arg(regionColumn); }

} // namespace velmora
