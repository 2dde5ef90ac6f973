/*
 * Remembers a grid's column widths, and with SaveOrder also the column positions, as one table row
 * per user, form, grid and field. load fills m_entries, trackWidths and trackMoves update them
 * from the live columns, and save writes the differences and empties the list. Each loaded entry
 * holds its values twice, current and as stored, which is how save recognises unchanged columns
 * without a query. An empty FormName switches off loading and saving, and NoSaveLayout blocks
 * saving after a reset.
 */
#include "GridLayoutStore.h"

#include "KQFun.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace velmora {

// Converts pixels to the coarse unit used for comparing widths: 100 pixels give (1600 + 50) / 100
// = 16. Negative values are mirrored because integer division truncates towards zero, which would
// spoil the rounding.
int layoutUnits(int pixels)
{
    // Round(pixels x 0.16) in integers; no width falls on a half.
    return pixels >= 0 ? (pixels * 16 + 50) / 100 : -((-pixels * 16 + 50) / 100);
}

// The reverse conversion, 6.25 pixels per unit with halves rounded away from zero: 16 gives 402 /
// 4 = 100, and 10 gives 252 / 4 = 63.
int layoutPixels(int characters)
{
    return characters >= 0 ? (characters * 25 + 2) / 4 : -((-characters * 25 + 2) / 4);
}

namespace {

// Blank or unreadable text counts as 0, so a missing width or order never stops a comparison or a
// write.
int num(const QString &s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A database null becomes an empty string, which keeps it distinct from a stored 0 when save
// compares texts.
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

} // namespace

const GridLayoutStore::Entry *GridLayoutStore::find(const QString &fieldName) const
{
    for (const Entry &e : m_entries)
        if (e.name == fieldName)
            return &e;
    return nullptr;
}

void GridLayoutStore::load(bool byOrder, int maxRows)
{
    // Entries already in memory win: a second load does nothing until the list has been emptied,
    // so tracked changes are not overwritten.
    if (FormName.isEmpty() || !m_entries.empty())
        return;
    const QString cols = SaveOrder ? QStringLiteral("FIELD_WIDTH,FIELD_NAME,FIELD_ORDER")
                                   : QStringLiteral("FIELD_WIDTH,FIELD_NAME");
    const QString order = SaveOrder && byOrder ? QStringLiteral("FIELD_ORDER") : QStringLiteral("FIELD_NAME");
    // Table and column names cannot be bound as parameters, so they are put into the text, while
    // the key values are bound.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE USE_ID = ? AND FORM_NAME = ? AND DBGRID_NAME = ? "
                                       "ORDER BY %3")
                            .arg(cols, TableName, order);
    std::unique_ptr<QSqlQuery> q = OpenSQLQuery(DataBaseName, sql, {UserID, FormName, GridName});
    int rows = 0;
    while (q->next()) {
        // A negative maxRows means no limit. Rows with a blank field name are dropped below but
        // still count towards it.
        if (maxRows >= 0 && rows >= maxRows)
            break;
        ++rows;
        const QString name = q->value(1).toString();
        if (name.isEmpty())
            continue;
        Entry e;
        e.width = e.storedWidth = text(q->value(0));
        e.name = e.storedName = name;
        // Without SaveOrder the order column is not selected, so each entry gets order 0.
        e.order = e.storedOrder = QString::number(SaveOrder ? q->value(2).toLongLong() : 0);
        m_entries.push_back(e);
    }
}

void GridLayoutStore::sortByStoredOrder()
{
    // Orders are compared as numbers, so 10 sorts after 9. The stable sort leaves entries with
    // equal orders in their loaded sequence.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const Entry &a, const Entry &b) { return num(a.order) < num(b.order); });
}

// The stored copies stay unset, so save finds no loaded counterpart for a new column and looks in
// the table instead.
void GridLayoutStore::append(const Column &c)
{
    Entry e;
    e.width = QString::number(c.width);
    e.name = c.fieldName;
    e.order = QString::number(c.index);
    m_entries.push_back(e);
}

void GridLayoutStore::trackWidths(const std::vector<Column> &columns)
{
    for (const Column &c : columns) {
        if (c.fieldName.isEmpty())
            continue;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry &e) { return e.name == c.fieldName; });
        if (it == m_entries.end()) {
            append(c);
            continue;
        }
        const int now = layoutUnits(c.width);
        // Small shifts are ignored, but they are measured against the last kept width, so they add
        // up. With 100 pixels kept (16 units), 106 gives 17 and is dropped, while 112 gives 18 and
        // is kept. Below 11 units, that is under 66 pixels, each new width is taken.
        if (std::abs(now - layoutUnits(num(it->width))) >= 2 || now < 11)
            it->width = QString::number(c.width);
    }
}

void GridLayoutStore::trackMoves(const std::vector<Column> &columns)
{
    if (!SaveOrder)
        return;
    for (const Column &c : columns) {
        if (c.fieldName.isEmpty())
            continue;
        auto it = std::find_if(m_entries.begin(), m_entries.end(),
                               [&](const Entry &e) { return e.name == c.fieldName; });
        if (it == m_entries.end())
            append(c);
        else
            it->order = QString::number(c.index);
    }
}

void GridLayoutStore::save()
{
    // With no more than one entry nothing is written, and the list is left as it is.
    if (FormName.isEmpty() || NoSaveLayout || m_entries.size() <= 1)
        return;
    const QString key = QStringLiteral(" WHERE  USE_ID = ? AND FORM_NAME = ? AND DBGRID_NAME = ? AND FIELD_NAME = ?");
    for (const Entry &e : m_entries) {
        if (e.name.isEmpty())
            continue;
        // The match is made on the name as loaded, so columns appended since then have none and go
        // on to the query.
        const auto stored = std::find_if(m_entries.begin(), m_entries.end(),
                                         [&](const Entry &s) { return s.storedName == e.name; });
        if (stored != m_entries.end()) {
            const int was = layoutUnits(num(stored->storedWidth));
            const int now = layoutUnits(num(e.width));
            // This uses the same one-unit tolerance as trackWidths. Columns of 10 units or less
            // are always checked against the table, where the exact pixel value decides.
            if (std::abs(was - now) <= 1 && now > 10 && (!SaveOrder || stored->storedOrder == e.order))
                continue;
        }
        // The placeholders are positional: the insert binds these keys before the values, whereas
        // the updates bind the new values first because SET precedes WHERE.
        const QVariantList keys{UserID, FormName, GridName, e.name};
        try {
            const QString select = (SaveOrder ? QStringLiteral("SELECT FIELD_WIDTH,FIELD_ORDER FROM ")
                                              : QStringLiteral("SELECT FIELD_WIDTH FROM ")) +
                                   TableName + key;
            std::unique_ptr<QSqlQuery> q = OpenSQLQuery(DataBaseName, select, keys);
            // Looking the row up first decides between insert and update, so a column never saved
            // before gets its row here.
            if (!q->next()) {
                if (SaveOrder)
                    ExecSQL(DataBaseName,
                            QStringLiteral("INSERT INTO ") + TableName +
                                QStringLiteral("(USE_ID,FORM_NAME,DBGRID_NAME,FIELD_NAME,FIELD_WIDTH,FIELD_ORDER) "
                                               "VALUES (?,?,?,?,?,?)"),
                            keys + QVariantList{num(e.width), num(e.order)});
                else
                    ExecSQL(DataBaseName,
                            QStringLiteral("INSERT INTO ") + TableName +
                                QStringLiteral("(USE_ID,FORM_NAME,DBGRID_NAME,FIELD_NAME,FIELD_WIDTH) VALUES (?,?,?,?,?)"),
                            keys + QVariantList{num(e.width)});
                continue;
            }
            const bool sameWidth = text(q->value(0)) == e.width;
            const bool sameOrder = !SaveOrder || text(q->value(1)) == e.order;
            // The select is released before the same row is updated, so no open result is left on
            // it.
            q.reset();
            if (sameWidth && sameOrder)
                continue;
            // The row of this form's grid only: other grids of the user keep their widths.
            if (SaveOrder)
                ExecSQL(DataBaseName,
                        QStringLiteral("UPDATE ") + TableName + QStringLiteral(" SET FIELD_WIDTH = ?,FIELD_ORDER = ?") + key,
                        QVariantList{num(e.width), num(e.order)} + keys);
            else
                ExecSQL(DataBaseName, QStringLiteral("UPDATE ") + TableName + QStringLiteral(" SET FIELD_WIDTH = ?") + key,
                        QVariantList{num(e.width)} + keys);
        } catch (const DbError &) {
            // A failing save statement is passed over; the next column is still saved.
        }
    }
    // Emptying the list lets the next load read the table again.
    m_entries.clear();
}

// Without a form name there is no stored row, which counts as success.
bool GridLayoutStore::deleteRow(const QString &fieldName)
{
    if (FormName.isEmpty())
        return true;
    const bool ok = ExecSQL(DataBaseName,
                            QStringLiteral("DELETE FROM ") + TableName +
                                QStringLiteral(" WHERE  USE_ID = ? AND FORM_NAME = ? AND DBGRID_NAME = ? AND FIELD_NAME = ?"),
                            {UserID, FormName, GridName, fieldName});
    if (!ok)
        ShowPromptMsg(QStringLiteral("隐藏字段删除过程发生错误"));
    return ok;
}

void GridLayoutStore::restoreDefault()
{
    // Declining the question leaves both the table and the entries untouched.
    if (FormName.isEmpty() || !AskQuestion(QStringLiteral("是否恢复默认显示设置")))
        return;
    if (ExecSQL(DataBaseName,
                QStringLiteral("DELETE FROM ") + TableName +
                    QStringLiteral(" WHERE  USE_ID = ? AND FORM_NAME = ? AND DBGRID_NAME = ?"),
                {UserID, FormName, GridName})) {
        ShowPromptMsg(QStringLiteral("请关闭窗口后再重新打开"));
        // Without this flag, a later save could write the current widths back and undo the reset.
        NoSaveLayout = true;
    } else {
        ShowPromptMsg(QStringLiteral("恢复默认显示设置过程发生错误"));
    }
    m_entries.clear();
}

// The delete has no user condition, so it removes this grid's layout for every user, and it does
// so without asking. The entries are dropped whether or not it succeeds, but saving is blocked
// only on success.
bool GridLayoutStore::restoreDefaultAll()
{
    const bool ok = ExecSQL(DataBaseName,
                            QStringLiteral("DELETE FROM ") + TableName +
                                QStringLiteral(" WHERE FORM_NAME = ? AND DBGRID_NAME = ?"),
                            {FormName, GridName});
    if (ok)
        NoSaveLayout = true;
    else
        ShowPromptMsg(QStringLiteral("恢复默认显示设置过程发生错误"));
    m_entries.clear();
    return ok;
}

} // namespace velmora
