#include "KQQueryUnit.h"
#include "NumberFormats.h"

#include "ErrorMapUnit.h"
#include "KQDBGridUnit.h"
#include "KQDataSourceUnit.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "MoneyText.h"
#include "NewIds.h"
#include "KQNDBGridUnit.h"

#include "DBControls.h"
#include "Database.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QWidget>
#include <algorithm>
#include <unordered_map>
#include <utility>

namespace velmora {

TKQQuery *MakeReadQuery(QObject *owner, const QString &name, const QString &sql)
{
    auto *q = new TKQQuery(owner);
    q->setObjectName(name);
    q->setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    q->SqlType = G().CurrentSqlType;
    q->setSqlText(sql);
    return q;
}


namespace {

// Runs a function when the scope ends, also by an exception (a failure of the
// clean-up itself is dropped: the first error is the one that counts).
template <typename F>
class ScopeExit {
public:
    explicit ScopeExit(F f) : m_f(std::move(f)) {}
    ~ScopeExit()
    {
        try {
            m_f();
        } catch (...) {
        }
    }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;

private:
    F m_f;
};

const QString kStatusField = QStringLiteral("STATUS");
const QString kNoValueSuffix = QStringLiteral("字段需插入的值是空的");
const QString kDbOperationError = QStringLiteral("数据库操作过程发生错误");

int tagOf(const QObject *o) { return o ? o->property("Tag").toInt() : 0; }

bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The text a form's editor holds, for the required-field test.
QString editorText(const QWidget *w)
{
    if (!w)
        return {};
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    const QVariant v = w->property("text");
    return v.isValid() ? v.toString() : QString();
}

// The caption the user sees beside the field's editor (the label whose buddy it
// is), else the descriptor's: messages name a field as the window shows it.
QString shownCaption(const TFieldsData &d)
{
    if (d.EditControl)
        if (QWidget *top = d.EditControl->window())
            for (const QLabel *l : top->findChildren<QLabel *>())
                if (l->buddy() == d.EditControl && !l->text().trimmed().isEmpty()) {
                    QString t = l->text().trimmed().remove(QLatin1Char('&'));
                    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QChar(0xFF1A)))
                        t.chop(1);
                    return t;
                }
    return d.Caption;
}

QString rightTrimmed(const QString &s)
{
    int n = int(s.size());
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The first row of a statement's result: its values, or nullopt when there is none.
std::optional<QVariantList> firstRow(const QString &db, const TKQQuery::Statement &st)
{
    auto q = OpenSQLQuery(db, st.text, st.params);
    if (!q->next())
        return std::nullopt;
    QVariantList row;
    const int n = q->record().count();
    for (int i = 0; i < n; ++i)
        row << q->value(i);
    return row;
}

QString plainTextOf(const QVariant &v) { return Field::plainTextOfAny(v); }

// What a failed key-based write tells the user: the error map's message for a value
// too large for its column and for a row another user changed, else the general one.
QString keyWriteFailure(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e)) {
        const DbErrorCase c = classifyDbError(*db);
        if (c == DbErrorCase::DataTooLong || c == DbErrorCase::ChangedByOther || c == DbErrorCase::DuplicateKey)
            return dbErrorUserMessage(*db);
    }
    return QStringLiteral("数据保存过程发生错误");
}

// The key condition and, when there is one, the test that the row is unchanged.
QString keyAndUnchanged(const TKQQuery::KeyCondition &key)
{
    return key.unchanged.isEmpty() ? key.text : key.text + QStringLiteral(" AND ") + key.unchanged;
}

} // namespace

// ---------------------------------------------------------------- construction

TKQQuery::TKQQuery(QObject *owner) : SqlQuery(owner), m_owner(owner)
{
    setDatabaseName(QString::fromLatin1(kMainDatabaseName));
    m_inner = std::make_unique<SqlQuery>();
    m_innerUpdate = new UpdateSql(m_inner.get());
    m_inner->setUpdateObject(m_innerUpdate);
    m_inner->setRequestLive(true);
    m_inner->setCachedUpdates(true);
}

TKQQuery::~TKQQuery() = default;

void TKQQuery::setTableName(const QString &name)
{
    if (Loading) {
        m_tableName = name;
        return;
    }
    if (name == m_tableName)
        return;
    m_tableName = name;
    setSql({QStringLiteral("SELECT  *  FROM  ") + name});
}

TKQNDBGrid *TKQQuery::MakeListGrid(QWidget *parent, DataSource *source, const QString &name)
{
    auto *grid = new TKQNDBGrid(parent);
    grid->setObjectName(name);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setDataSource(source);
    grid->SetFieldsData(FieldsData);
    DBNGride = grid;
    return grid;
}

QWidget *TKQQuery::ownerForm() const
{
    for (QObject *o = m_owner; o; o = o->parent())
        if (auto *w = qobject_cast<QWidget *>(o))
            return w;
    return nullptr;
}

void TKQQuery::refuse(const QString &message) const
{
    ShowPromptMsg(message);
    throw AbortError();
}

// ---------------------------------------------------------------- opening

void TKQQuery::ApplyFieldsData(Dataset &ds, const TFieldsDataArray &fields)
{
    if (fields.isEmpty() || !ds.active() || ds.fieldCount() < 2)
        return;
    for (Field *f : ds.fields()) {
        bool described = false;
        for (const TFieldsData &d : fields) {
            if (!sameName(d.FieldName, f->fieldName()))
                continue;
            described = true;
            if (d.DataType == QLatin1String("N") && f->tag() == 0)
                f->setDisplayWidth(13);
            else if (d.DataType == QLatin1String("D") && f->tag() == 0)
                f->setDisplayWidth(10);
            f->setDisplayLabel(d.Caption);
            // A money column without a format of its own shows as money does everywhere.
            if (d.MoneyCells > 0 && f->displayFormat().isEmpty() && f->dataType() == FieldType::Decimal)
                f->setDisplayFormat(kMoneyDisplayFormat);
            if (!d.DisplayFormat.isEmpty())
                f->setDisplayFormat(d.DisplayFormat);
            if (!d.EditFormat.isEmpty())
                f->setEditFormat(d.EditFormat);
            if (d.Width > 0)
                f->setDisplayWidth(d.Width);
            f->setVisible(d.Visible);
            if (d.Width == -1) {
                f->setVisible(true);
                f->setDisplayWidth(0);
            }
        }
        if (!described)
            f->setVisible(false);
    }
    ApplyNumberFormats(&ds);
}

void TKQQuery::ApplyStoredLayout(GridLayoutStore &layout, TFieldsDataArray &fields, Dataset *ds,
                                 const std::function<void(const QString &)> &deleteRow)
{
    TKQNDBGrid::ApplyStoredLayoutRules(layout, fields, ds, deleteRow);
}

void TKQQuery::applyGridLayoutBeforeOpen()
{
    TKQNDBGrid *grid = DBNGride;
    if (!grid)
        return;
    grid->LoadLayout();
    if (!FieldsData || FieldsData->isEmpty())
        return;
    GridLayoutStore layout = grid->layout();
    ApplyStoredLayout(layout, *FieldsData, this, [grid](const QString &name) { grid->DeleteLayoutRow(name); });
}

void TKQQuery::OpenQuery()
{
    if (cachedUpdates() && updateObject() && !requestLive())
        setRequestLive(true);
    if (QyDetail)
        QyDetail->CloseQuery();
    if (!active()) {
        // The grid is laid out once, at the end of the open.
        const QPointer<TKQNDBGrid> grid = DBNGride;
        if (grid)
            grid->beginOpen();
        ScopeExit opened([&] {
            if (grid)
                grid->endOpen();
        });
        disableControls();
        m_busy = true;
        bool failed = false;
        try {
            applyGridLayoutBeforeOpen();
            if (DBNGride)
                DBNGride->SetColWidthChange = false;
            open();
        } catch (const AbortError &) {
            failed = true;
        } catch (const std::exception &) {
            failed = true;
            ShowPromptMsg(kDbOperationError);
        }
        if (FieldsData)
            ApplyFieldsData(*this, *FieldsData);
        // Areas, money, prices and counts are shown as everywhere else.
        if (active())
            ApplyNumberFormats(this);
        enableControls();
        if (DBNGride)
            DBNGride->SetColWidthChange = true;
        if (!failed) {
            if (DBGride && !DBNGride)
                DBGride->LaidOut = false;
            if (DBNGride) {
                DBNGride->LaidOut = false;
                DBNGride->ApplyLayout();
            }
        }
        m_busy = false;
        if (failed)
            throw AbortError();
    }
    if (Handler h = handler(DatasetEvent::AfterScroll))
        h(this);
}

void TKQQuery::CloseQuery()
{
    close();
    if (DBGride)
        DBGride->LaidOut = false;
    if (DBNGride)
        DBNGride->LaidOut = false;
}

// ---------------------------------------------------------------- installed handlers

void TKQQuery::beforeInsert()
{
    appendStatusRules();
    SqlQuery::beforeInsert();
}

void TKQQuery::beforeEdit()
{
    if (!Verifying) {
        editStatusRules();
        takeKeySnapshot();
    } else {
        // A verifying save checks no keys; should a checked save follow this edit, it
        // checks every key, as a new row's.
        ClearCheckValues();
    }
    SqlQuery::beforeEdit();
}

void TKQQuery::beforePost()
{
    if (!m_postGuard)
        SqlQuery::beforePost();
}

void TKQQuery::afterScroll()
{
    if (!m_busy)
        SqlQuery::afterScroll();
}

void TKQQuery::updateError(const DbError &e, UpdateKind kind, UpdateAction &action)
{
    // A new row whose time-stamp id another workstation saved meanwhile is written again
    // under the next free id, in the same transaction.
    constexpr int kIdRetries = 20;
    if (kind == UpdateKind::Insert && m_idRetries < kIdRetries && classifyDbError(e) == DbErrorCase::DuplicateKey) {
        const QHash<QString, QString> ids = freeStampIds(true, true);
        if (!ids.isEmpty()) {
            ++m_idRetries;
            QHash<QString, QVariant> values;
            for (auto it = ids.begin(); it != ids.end(); ++it)
                values.insert(it.key(), it.value());
            setStoredValues(currentRow(), values);
            action = UpdateAction::Retry;
            return;
        }
    }
    SqlQuery::updateError(e, kind, action);
    // The failed row goes back into edit, without new edit stamps. A failed delete
    // has no row to edit: the delete restores it.
    if (kind == UpdateKind::Delete || isEmpty())
        return;
    if (action != UpdateAction::Fail && action != UpdateAction::Abort)
        return;
    NotEdit = true;
    try {
        EditRecord();
    } catch (...) {
        NotEdit = false;
    }
}

void TKQQuery::afterClose()
{
    // The fields of the next open are others: the inserts are resolved again.
    m_filledInsert.fields.clear();
    SqlQuery::afterClose();
}

void TKQQuery::applyRow(UpdateKind kind)
{
    UpdateSql *filled = kind == UpdateKind::Insert ? insertOfFilledColumns() : nullptr;
    if (!filled) {
        SqlQuery::applyRow(kind);
        return;
    }
    const QPointer<UpdateSql> whole = updateObject();
    setUpdateObject(filled);
    ScopeExit back([this, whole] { setUpdateObject(whole); });
    SqlQuery::applyRow(kind);
}

UpdateSql *TKQQuery::insertOfFilledColumns()
{
    // Distinct column sets kept at once; beyond it they are made again.
    constexpr int kMaxInserts = 64;
    FilledInsert &fi = m_filledInsert;
    UpdateSql *u = updateObject();
    if (!u || m_tableName.trimmed().isEmpty())
        return nullptr;
    const QStringList sql = u->insertSql();
    if (!fi.checked || sql != fi.wholeSql || m_tableName != fi.tableName) {
        fi.checked = true;
        fi.wholeSql = sql;
        fi.tableName = m_tableName;
        fi.table = schema::findTable(m_tableName);
        fi.fields.clear();
        fi.inserts.clear();
        fi.owner = std::make_unique<QObject>();
        fi.applies = fi.table && sql == QStringList{deriveStatements(m_tableName, {}, DbRegistry::dialect(databaseName())).insertSql};
    }
    if (!fi.applies)
        return nullptr;
    const schema::TableDef *table = fi.table;
    const int n = fieldCount();
    bool same = fi.fields.size() == n;
    for (int i = 0; same && i < n; ++i)
        same = fi.fields.at(i) == field(i);
    if (!same) {
        fi.fields = fields();
        fi.columnFields.clear();
        fi.alwaysNamed.clear();
        fi.optional.clear();
        for (const schema::ColumnDef &c : table->columns) {
            Field *f = findField(QLatin1String(c.name));
            if (f && f->kind() != FieldKind::Data)
                f = nullptr;
            const bool key = std::any_of(table->pkColumns.begin(), table->pkColumns.end(),
                                         [&](const char *k) { return qstricmp(k, c.name) == 0; });
            // A column without a field stays named, so that its missing parameter is reported as before.
            const bool always = !f || key || c.notNull || c.defaultValue;
            if (!always)
                fi.optional.push_back(fi.columnFields.size());
            fi.alwaysNamed.append(always ? '1' : '0');
            fi.columnFields.push_back(f);
        }
    }
    QByteArray named = fi.alwaysNamed;
    for (const size_t i : fi.optional)
        if (!fi.columnFields[i]->isNull())
            named[qsizetype(i)] = '1';
    if (UpdateSql *known = fi.inserts.value(named))
        return known;
    if (fi.inserts.size() >= kMaxInserts) {
        fi.inserts.clear();
        fi.owner = std::make_unique<QObject>();
    }
    QStringList columns;
    for (size_t i = 0; i < fi.columnFields.size(); ++i)
        if (named[qsizetype(i)] == '1')
            columns << QLatin1String(table->columns[i].name);
    const Dialect &dialect = DbRegistry::dialect(databaseName());
    auto *insert = new UpdateSql(fi.owner.get());
    insert->setDerivedSql(UpdateKind::Insert, deriveStatements(m_tableName, columns, dialect).insertSql, m_tableName,
                          columns, dialect.backend());
    fi.inserts.insert(named, insert);
    return insert;
}

// ---------------------------------------------------------------- status rules

bool TKQQuery::IsStatusLocked(const QString &status) const
{
    if (!m_statusEnd.isEmpty())
        return m_statusEnd.contains(status);
    if (!m_statusEdit.isEmpty())
        return !m_statusEdit.contains(status);
    return false;
}

QString TKQQuery::statusOf() const { return fieldByName(kStatusField)->asString(); }

void TKQQuery::editStatusRules()
{
    if (ActiveStatus) {
        const QString s = statusOf();
        if (IsStatusLocked(s))
            refuse(QStringLiteral("状态为： “ ") + s + QStringLiteral(" ”  ") + QStringLiteral("的记录不能编辑"));
    }
    if (QyMaster && QyMaster->ActiveStatus) {
        const QString s = QyMaster->statusOf();
        if (!QyMaster->m_statusEnd.isEmpty()) {
            if (QyMaster->m_statusEnd.contains(s)) {
                if (!StatusMsg.isEmpty())
                    refuse(StatusMsg + QStringLiteral("的状态是 “") + s + QStringLiteral(" ” , 不能修改记录"));
                refuse(QStringLiteral("主档纪录状态为：  “") + s + QStringLiteral(" ”  ") +
                       QStringLiteral("的记录不能编辑"));
            }
        } else if (!QyMaster->m_statusEdit.isEmpty() && !QyMaster->m_statusEdit.contains(s)) {
            if (!StatusMsg.isEmpty())
                refuse(StatusMsg + QStringLiteral("的状态是 “ ") + s + QStringLiteral(" ” , 不能修改记录"));
            refuse(QStringLiteral("主档纪录状态为： “ ") + s + QStringLiteral(" ”") + QStringLiteral("的记录不能编辑"));
        }
    }
    focusStartingEditor();
}

void TKQQuery::appendStatusRules()
{
    if (QyMaster) {
        if (QyMaster->isEmpty())
            refuse(QStringLiteral("主数据库页面没有数据纪录，从数据页面不能有新的纪录"));
        if (QyMaster->ActiveStatus) {
            const QString s = QyMaster->statusOf();
            if (!QyMaster->m_statusEnd.isEmpty()) {
                if (QyMaster->m_statusEnd.contains(s)) {
                    if (!StatusMsg.isEmpty())
                        refuse(StatusMsg + QStringLiteral("的状态是 “") + s + QStringLiteral(" ” , 不能增加新的记录"));
                    refuse(QStringLiteral("主档纪录状态为：  “") + s + QStringLiteral(" ”  ") +
                           QStringLiteral("的从档不能增加新记录"));
                }
            } else if (!QyMaster->m_statusEdit.isEmpty() && !QyMaster->m_statusEdit.contains(s)) {
                if (!StatusMsg.isEmpty())
                    refuse(StatusMsg + QStringLiteral("的状态是 “ ") + s + QStringLiteral(" ” , 不能增加新的记录"));
                refuse(QStringLiteral("主档纪录状态为： “ ") + s + QStringLiteral(" ”") +
                       QStringLiteral("的从档不能增加新记录"));
            }
        }
    }
    if (!Verifying)
        focusStartingEditor();
}

void TKQQuery::deleteStatusRules()
{
    if (ActiveStatus && !LocalOnly && !Verifying) {
        const QString s = statusOf();
        if (!m_statusEnd.isEmpty()) {
            if (m_statusEnd.contains(s))
                refuse(QStringLiteral("状态为：  “ ") + s + QStringLiteral(" ”  ") + QStringLiteral(" 的记录不能删除"));
        } else if (!m_statusEdit.isEmpty() && !m_statusEdit.contains(s)) {
            refuse(QStringLiteral("状态为： “ ") + s + QStringLiteral(" ”  ") + QStringLiteral(" 的记录不能删除"));
        }
    }
    if (QyMaster && QyMaster->ActiveStatus) {
        const QString s = QyMaster->statusOf();
        if (QyMaster->IsStatusLocked(s)) {
            if (!StatusMsg.isEmpty())
                refuse(StatusMsg + QStringLiteral("的状态是 “ ") + s + QStringLiteral(" ” , 该记录不能删除"));
            refuse(QStringLiteral("主档纪录状态为： “ ") + s + QStringLiteral(" ”  ") + QStringLiteral(" 的记录不能删除"));
        }
    }
}

// ---------------------------------------------------------------- focus, colours, grids

void TKQQuery::focusStartingEditor()
{
    if (Verifying || ActiveControl.isEmpty())
        return;
    QWidget *form = ownerForm();
    if (!form)
        return;
    const QList<QWidget *> found = form->findChildren<QWidget *>(ActiveControl);
    for (QWidget *w : found) {
        if (tagOf(w) != 5) {
            w->setFocus();
            return;
        }
    }
}

void TKQQuery::colourStartingEditor()
{
    if (Verifying || ActiveControl.isEmpty())
        return;
    QWidget *form = ownerForm();
    if (!form)
        return;
    QWidget *w = form->findChild<QWidget *>(ActiveControl);
    if (!w)
        return;
    if (auto *c = dynamic_cast<KQFocusControl *>(w))
        c->setColor(ColorOnFocus);
    else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w))
        kqedit::setBaseColor(w, ColorOnFocus);
}

void TKQQuery::focusFieldEditor(const QString &fieldName)
{
    QWidget *form = ownerForm();
    if (!form || fieldName.isEmpty())
        return;
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    for (QWidget *w : all) {
        const int tag = tagOf(w);
        if (tag != 0 && tag != 2 && tag != 500 && tag != 502)
            continue;
        DataSource *src = nullptr;
        QString field;
        if (auto *e = qobject_cast<DBEdit *>(w)) {
            src = e->dataSource();
            field = e->dataField();
        } else if (auto *c = qobject_cast<DBComboBox *>(w)) {
            src = c->dataSource();
            field = c->dataField();
        }
        if (src && src->dataset() == this && sameName(field, fieldName)) {
            w->setFocus();
            return;
        }
    }
}

void TKQQuery::lockGrids()
{
    const bool enabled = !isEditing();
    if (DBGride && tagOf(DBGride) != 1)
        DBGride->setEnabled(enabled);
    if (DBNGride && tagOf(DBNGride) != 1)
        DBNGride->setEnabled(enabled);
}

void TKQQuery::setColouring(bool on)
{
    // Every save sets it: the program's own data source is set directly, another by its property.
    if (auto *own = qobject_cast<TKQDataSource *>(KQDS.data()))
        own->ActiveColor = on;
    else if (KQDS)
        KQDS->setProperty("ActiveColor", on);
}

QuietGridScope::QuietGridScope(TKQQuery *query) : m_query(query), m_grid(query->DBNGride)
{
    m_query->DBNGride = nullptr;
}

QuietGridScope::~QuietGridScope()
{
    m_query->DBNGride = m_grid;
    if (!m_grid)
        return;
    try {
        // A row left open is summed when it is saved or cancelled.
        if (!m_query->isEditing())
            m_grid->RecalcFooters();
    } catch (...) {
        // the run's own failure is the one reported
    }
    m_grid->viewport()->update();
}

void TKQQuery::refreshFooters(bool aroundControls)
{
    TKQNDBGrid *grid = DBNGride;
    if (!grid || isEditing() || !grid->sumListActive())
        return;
    const Bookmark b = bookmark();
    if (aroundControls)
        disableControls();
    m_busy = true;
    ScopeExit done([&] {
        m_busy = false;
        if (aroundControls)
            enableControls();
    });
    grid->RecalcFooters();
    if (b)
        gotoBookmark(b);
}

// ---------------------------------------------------------------- automatic values

QDateTime TKQQuery::serverNow() const
{
    const QString text = ServerNowText(databaseName());
    // The same text reads as the same time: it is parsed only when it changes.
    static QString lastText;
    static QDateTime lastTime;
    if (text.isEmpty() || text != lastText) {
        lastTime = QDateTime::fromString(text.left(19), QLatin1String(kDateTimeFormat));
        lastText = text;
    }
    const QDateTime t = lastTime;
    if (!t.isValid())
        throw DbError(QStringLiteral("服务器时间不能读取"), {}, text);
    return t;
}

bool TKQQuery::failRule(const QString &message, bool cancel)
{
    ShowPromptMsg(message);
    if (cancel)
        CancelRecord();
    return false;
}

TKQQuery::Statement TKQQuery::BuildCounterSQL(const TInsertData &rule) const
{
    const QString kind = rule.Kind.toUpper();
    const QString &f = rule.FieldName;
    const int p = int(rule.Prefix.size()) + 1;
    const int len = rule.Length;
    Statement st;
    // Both backends write the substring as SUBSTR(text, from, count); the column is
    // read as text whatever its type, as the counters are text.
    const QString column = DbRegistry::dialect(databaseName()).toText(f);
    auto substr = [&column](int from, int count) {
        return QStringLiteral("SUBSTR(%1,%2,%3)").arg(column).arg(from).arg(count);
    };
    if (kind == QLatin1String("C") && len == 0) {
        st.text = QStringLiteral("SELECT MAX(") + f + QStringLiteral(") From ") + m_tableName;
    } else {
        QString datePart;
        if (kind == QLatin1String("Y"))
            datePart = YearMonth.left(4);
        else if (kind == QLatin1String("M"))
            datePart = YearMonth;
        else if (kind == QLatin1String("D"))
            datePart = Today;
        const int k = kind == QLatin1String("Y") ? 4 : kind == QLatin1String("M") ? 6 : kind == QLatin1String("D") ? 8 : 0;
        st.text = QStringLiteral("SELECT MAX(") + substr(p + k, len) + QStringLiteral(") From ") + m_tableName;
        if (kind == QLatin1String("C")) {
            if (!rule.Prefix.isEmpty()) {
                st.text += QStringLiteral(" WHERE ") + substr(1, p - 1) + QStringLiteral(" = ?");
                st.params << rule.Prefix;
            }
        } else {
            st.text += QStringLiteral(" WHERE ") + substr(p, k) + QStringLiteral("= ?");
            st.params << datePart;
            if (!rule.Prefix.isEmpty()) {
                st.text += QStringLiteral(" AND  ") + substr(1, p - 1) + QStringLiteral(" = ?");
                st.params << rule.Prefix;
            }
        }
    }
    if (!rule.ExtraWhere.isEmpty()) {
        if (st.text.contains(QLatin1String("WHERE")))
            st.text += QStringLiteral(" AND ") + rule.ExtraWhere;
        else
            st.text += QStringLiteral(" WHERE ") + rule.ExtraWhere;
    }
    return st;
}

bool TKQQuery::GenerateInsertValue(int index, bool countersOnly)
{
    if (index < 0 || index >= InsertData.size())
        return false;
    const TInsertData rule = InsertData.at(index);
    const QString kind = rule.Kind.trimmed().toUpper();

    if (kind == QLatin1String("A") || kind == QLatin1String("L")) {
        if (countersOnly)
            return false;
        if (rule.Value.isEmpty())
            return failRule(rule.Caption + kNoValueSuffix, true);
        Field *f = fieldByName(rule.FieldName);
        if (kind == QLatin1String("A"))
            f->setAsString(rule.Value);
        else
            f->setValue(rule.Value == kYes);
        return true;
    }
    if (kind == QLatin1String("B")) {
        if (countersOnly)
            return false;
        if (!rule.SourceDataSet)
            throw DatasetError(QStringLiteral("%1: no source data set for %2").arg(objectName(), rule.FieldName));
        fieldByName(rule.FieldName)->setAsString(rule.SourceDataSet->fieldByName(rule.Value)->asString());
        return true;
    }
    if (kind == QLatin1String("T")) {
        const QDateTime now = SqlType == urSql_Server ? serverNow() : QDateTime::currentDateTime();
        // Rows appended within one second share the stamp's text.
        static QDateTime lastTime;
        static QString lastStamp;
        if (now != lastTime || lastStamp.isEmpty()) {
            lastStamp = now.toString(QStringLiteral("yyMMddhhmmss"));
            lastTime = now;
        }
        fieldByName(rule.FieldName)->setAsString(rule.Prefix + lastStamp);
        return true;
    }
    if (kind != QLatin1String("C") && kind != QLatin1String("Y") && kind != QLatin1String("M") &&
        kind != QLatin1String("D"))
        return false;

    Field *target = findField(rule.FieldName);
    if (!target)
        return true;
    if (m_tableName.trimmed().isEmpty())
        return failRule(objectName() + QStringLiteral("必须有一个表名"), false);
    if (kind == QLatin1String("D") && Today.trimmed().isEmpty())
        return failRule(QStringLiteral("没有Day值"), false);

    const Statement st = BuildCounterSQL(rule);
    const QString stored = GetSQLValueStr(databaseName(), st.text, st.params);

    QString datePart;
    int width = rule.Length;
    if (kind == QLatin1String("Y")) {
        datePart = YearMonth.left(4);
        width -= 4;
    } else if (kind == QLatin1String("M")) {
        datePart = YearMonth;
        width -= 6;
    } else if (kind == QLatin1String("D")) {
        datePart = Today;
        width -= 8;
    }

    QString counter;
    if (kind == QLatin1String("C") && rule.Length == 0) {
        counter = (StrToMoney(stored) + Decimal(1)).rounded(0).toString();
    } else if (width > 0) {
        const QString head = (stored + QStringLiteral("000000000")).left(width);
        const Decimal next = (StrToMoney(head) + Decimal(1)).rounded(0);
        const QString digits = next.toString();
        // The counter would not fit its width: "999" would continue as "000" and
        // every later append would repeat it.
        if (int(digits.size()) > width)
            return failRule(rule.Caption + QStringLiteral("已经用到最大值 ") + QString(width, QLatin1Char('9')) +
                                QStringLiteral("，不能再增加新的记录"),
                            !countersOnly);
        counter = RightZeroPad(digits, width);
    }
    if (counter.isEmpty())
        return failRule(rule.Caption + kNoValueSuffix, true);
    target->setAsString(rule.Prefix + datePart + counter);
    return true;
}

namespace {

using NewIds::withoutTrailingBlanks;

// The ids of a column that begin with a time stamp, read with one statement. Inside a
// transaction they are read once per stamp and the ids given out since are added, so a
// run of new rows asks once; an id another workstation takes meanwhile is reported by
// the insert's key, and the retry reads them again. Outside a transaction every look reads.
QSet<QString> &takenStampIds(const QString &db, const QString &table, const QString &column, const QString &base,
                             bool reread)
{
    struct Memo {
        quint64 transaction = 0;
        std::unordered_map<QString, QSet<QString>> ids; // by table, column and stamp; its sets stay in place
    };
    static std::unordered_map<QString, Memo> memos; // by connection
    // A run of new rows asks for the same stamp row after row: the set of the last look is kept at hand.
    static struct {
        QString db, table, column, base;
        quint64 transaction = 0;
        QSet<QString> *ids = nullptr;
    } last;
    const quint64 transaction = transactionNumber(db);
    if (!reread && transaction != 0 && last.ids && transaction == last.transaction && base == last.base
        && column == last.column && table == last.table && db == last.db)
        return *last.ids;
    Memo &memo = memos[db.toUpper()];
    if (transaction == 0 || transaction != memo.transaction) {
        memo.ids.clear();
        memo.transaction = transaction;
        last.ids = nullptr;
    }
    const auto remember = [&](QSet<QString> &ids) -> QSet<QString> & {
        last = {db, table, column, base, transaction, &ids};
        return ids;
    };
    const QString key = table.toUpper() + QLatin1Char('|') + column.toUpper() + QLatin1Char('|') + base;
    auto it = memo.ids.find(key);
    if (it != memo.ids.end() && !reread)
        return remember(it->second);
    return remember(memo.ids.insert_or_assign(key, NewIds::takenWithPrefix(db, table, column, base)).first->second);
}

} // namespace

QHash<QString, QString> TKQQuery::freeStampIds(bool currentTaken, bool readAgain, const QString &onlyField) const
{
    QHash<QString, QString> out;
    if (m_tableName.trimmed().isEmpty())
        return out;
    for (const TInsertData &rule : InsertData) {
        if (QStringView(rule.Kind).trimmed().compare(u"T", Qt::CaseInsensitive) != 0)
            continue;
        if (!onlyField.isEmpty() && rule.FieldName != onlyField)
            continue;
        const Field *f = findField(rule.FieldName);
        if (!f || f->kind() != FieldKind::Data || f->isNull())
            continue;
        const QString current = f->asString();
        const QString base = current.left(int(rule.Prefix.size()) + 12);
        if (m_stampWidthsTable != m_tableName) {
            m_stampWidths.clear();
            m_stampWidthsTable = m_tableName;
        }
        auto known = m_stampWidths.constFind(f->fieldName());
        if (known == m_stampWidths.constEnd())
            known = m_stampWidths.insert(f->fieldName(), schema::columnByteWidth(m_tableName, f->fieldName()));
        int width = *known;
        if (width <= 0)
            width = f->size() > 0 ? f->size() : 16;
        QSet<QString> &taken = takenStampIds(databaseName(), m_tableName, f->fieldName(), base, currentTaken || readAgain);
        auto isFree = [&](const QString &id) { return !taken.contains(withoutTrailingBlanks(id)); };
        const QString plain = withoutTrailingBlanks(current);
        if (!currentTaken && !taken.contains(plain)) {
            taken.insert(plain);
            continue; // the id as generated (a counter the caller added included) stays
        }
        taken.insert(plain);
        const QString candidate = NewIds::freeStampId(base, width, [&](const QString &id) { return !isFree(id); }, current);
        if (!candidate.isEmpty()) {
            taken.insert(withoutTrailingBlanks(candidate));
            out.insert(rule.FieldName, candidate);
        }
    }
    return out;
}

bool TKQQuery::GenerateInsertValues()
{
    for (int i = 0; i < InsertData.size(); ++i) {
        if (!GenerateInsertValue(i, false)) {
            ShowErrorMsg(QStringLiteral("数据插入错误"));
            return false;
        }
    }
    return true;
}

bool TKQQuery::RegenerateInsertValue(const QString &fieldName)
{
    for (int i = 0; i < InsertData.size(); ++i) {
        const TInsertData &rule = InsertData.at(i);
        if (rule.FieldName != fieldName)
            continue;
        // A time stamp taken meanwhile moves on to the next free id of its run; the same
        // second would give the same stamp again.
        if (QStringView(rule.Kind).trimmed().compare(u"T", Qt::CaseInsensitive) == 0) {
            Field *f = findField(fieldName);
            if (f && !f->isNull()) {
                const QHash<QString, QString> ids = freeStampIds(true, true, fieldName);
                if (ids.contains(fieldName)) {
                    f->setAsString(ids.value(fieldName));
                    return true;
                }
                continue;
            }
        }
        if (GenerateInsertValue(i, true))
            return true;
    }
    return false;
}

bool TKQQuery::claimsKeys()
{
    if (m_tableName.trimmed().isEmpty() || !cachedUpdates() || LocalOnly)
        return false;
    if (state() == DatasetState::Insert) {
        for (const TInsertData &rule : InsertData) {
            const QString kind = rule.Kind.trimmed().toUpper();
            if (kind.size() == 1 && QStringLiteral("TCYMD").contains(kind) && findField(rule.FieldName))
                return true;
        }
    }
    if (Verifying)
        return false;
    for (int i = 0; i < CheckData.size(); ++i) {
        const TCheckData &c = CheckData.at(i);
        if (!c.Unique || c.ConfirmOnly || c.SQLPrefix.trimmed().isEmpty())
            continue;
        bool changed = false;
        if (!BuildCheckSQL(i, changed).isEmpty() && changed)
            return true;
    }
    return false;
}

int TKQQuery::claimKeys()
{
    // At most this many ids taken one after the other before the save is refused.
    constexpr int kMoves = 50;
    lockNewRows(databaseName(), m_tableName);
    const bool inserting = state() == DatasetState::Insert;
    if (inserting) {
        const QHash<QString, QString> ids = freeStampIds(false, true);
        for (auto it = ids.begin(); it != ids.end(); ++it)
            fieldByName(it.key())->setAsString(it.value());
    }
    if (Verifying)
        return -1;
    for (int i = 0; i < CheckData.size(); ++i) {
        const TCheckData &c = CheckData.at(i);
        if (!c.Unique || c.ConfirmOnly || c.SQLPrefix.trimmed().isEmpty())
            continue;
        for (int moves = 0;; ++moves) {
            bool changed = false;
            const Statement st = BuildCheckSQL(i, changed);
            if (st.isEmpty() || !changed || !firstRow(databaseName(), st))
                break;
            if (!inserting || moves >= kMoves || !RegenerateInsertValue(c.FocusField))
                return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------- snapshots

void TKQQuery::ClearCheckValues()
{
    for (TCheckData &c : CheckData)
        for (TCheckFieldsData &k : c.Keys)
            k.Value.clear();
}

void TKQQuery::takeKeySnapshot()
{
    for (TCheckData &c : CheckData) {
        if (!findField(c.FocusField) || c.SQLPrefix.trimmed().isEmpty())
            continue;
        for (TCheckFieldsData &k : c.Keys)
            if (!k.FieldName.isEmpty() && !k.KeyName.isEmpty())
                k.Value = fieldByName(k.FieldName)->asString();
    }
}

void TKQQuery::takeFieldSnapshot()
{
    m_snapshot.reset();
    m_snapshotOfEdit = false;
    m_snapshotValues.clear();
    m_snapshotValues.reserve(size_t(fieldCount()));
    for (Field *f : fields())
        m_snapshotValues.push_back(f->value());
}

// The record being edited keeps its values as the edit began: nothing is copied.
void TKQQuery::takeEditSnapshot()
{
    m_snapshot.reset();
    m_snapshotValues.clear();
    m_snapshotOfEdit = true;
}

std::optional<QVariant> TKQQuery::snapshotValue(const Field *f) const
{
    if (m_snapshotOfEdit)
        return state() == DatasetState::Edit ? std::optional<QVariant>(valueAsEditBegan(f)) : std::nullopt;
    const int i = f->index();
    if (m_snapshotValues.size() != size_t(fieldCount()) || i < 0)
        return std::nullopt;
    return m_snapshotValues[size_t(i)];
}

const QStringList &TKQQuery::fieldSnapshot() const
{
    if (!m_snapshot) {
        QStringList texts;
        for (Field *f : fields()) {
            const std::optional<QVariant> v = snapshotValue(f);
            if (!v) {
                texts.clear();
                break;
            }
            texts << ValueRef(&*v).toString();
        }
        m_snapshot = std::move(texts);
    }
    return *m_snapshot;
}

// ---------------------------------------------------------------- record operations

TKQQuery::WriteMode TKQQuery::writeMode()
{
    if (!cachedUpdates() || LocalOnly)
        return WriteMode::PostOnly;
    const std::optional<QStringList> &columns = keyColumns();
    const bool haveKey = !m_tableName.trimmed().isEmpty() && columns && !columns->isEmpty();
    if (SqlType == urStandard)
        return haveKey ? WriteMode::KeyBased : WriteMode::UpdateStatements;
    if (WriteThrough) {
        if (!haveKey)
            refuse(QStringLiteral("没有TableName或LSQLEND"));
        return WriteMode::KeyBased;
    }
    return WriteMode::UpdateStatements;
}

void TKQQuery::AppendRecord()
{
    if (KQDS && Verifying)
        setColouring(false);
    try {
        append();
        ClearCheckValues();
        lockGrids();
        stampAudit(true);
        if (AutoInsert && !GenerateInsertValues())
            return;
    } catch (...) {
        if (isEditing())
            CancelRecord();
        throw AbortError();
    }
}

void TKQQuery::EditRecord()
{
    if (KQDS && Verifying)
        setColouring(false);
    edit();
    lockGrids();
    takeEditSnapshot();
    if (!Verifying) {
        if (NotEdit) {
            NotEdit = false;
        } else {
            stampAudit(false);
            for (const TEditData &s : EditData)
                fieldByName(s.FieldName)->setAsString(s.Value);
        }
        colourStartingEditor();
    }
}

void TKQQuery::UseTable(const QString &table, UpdateSql *update, const QStringList &columns,
                        const QStringList &modifyColumns)
{
    const schema::TableDef *t = schema::findTable(table);
    if (!t)
        throw DatasetError(QStringLiteral("表 %1 不在数据库结构中").arg(table));
    deriveUpdateSql(*update, table, columns, databaseName());
    if (!modifyColumns.isEmpty())
        deriveModifySql(*update, table, modifyColumns, databaseName());
    setUpdateObject(update);
    AuditStamps = schema::auditColumns(*t);
    setTableName(table);
}

void TKQQuery::stampAudit(bool inserting)
{
    const bool name = inserting ? AuditStamps.createName : AuditStamps.editName;
    const bool date = inserting ? AuditStamps.createDate : AuditStamps.editDate;
    if (!name && !date)
        return;
    static const QString names[2][2] = {{QStringLiteral("EDIT_NAME"), QStringLiteral("EDIT_DATE")},
                                        {QStringLiteral("CREATE_NAME"), QStringLiteral("CREATE_DATE")}};
    if (Field *f = name ? findField(names[inserting][0]) : nullptr)
        f->setAsString(StampUserName());
    if (Field *f = date ? findField(names[inserting][1]) : nullptr) {
        // A run of saves stamps one date: its text is made and read as the field's value once.
        static QDate lastDate;
        static FieldType lastType = FieldType::Unknown;
        static QVariant lastValue;
        const QDate today = StampDate();
        if (today != lastDate || lastType != f->dataType() || lastValue.isNull()) {
            lastValue = f->parseText(today.toString(QStringLiteral("yyyy-MM-dd")));
            lastDate = today;
            lastType = f->dataType();
        }
        f->setValue(lastValue);
    }
}

void TKQQuery::SaveRecord()
{
    if (!isEditing())
        throw AbortError();
    Saved = false;
    m_postGuard = false;
    if (KQDS && Verifying)
        setColouring(false);
    ScopeExit cleanup([this] {
        lockGrids();
        setColouring(true);
        refreshFooters(true);
        Verifying = false;
        LocalOnly = false;
        m_lastConfirmed = {};
    });
    // New ids and unique keys are taken under the table's lock on new rows. Inside a
    // caller's transaction the lock is taken now, so the ids and checks below already
    // see what other workstations took; otherwise the write gets a transaction of its
    // own in which the keys are checked again, and moved on or refused, just before
    // the row is written.
    const QString db = databaseName();
    // (A write by key reads the row by its key first and is left as it is.)
    const bool claims = SqlType != urStandard && !WriteThrough && claimsKeys();
    const bool ownTransaction = claims && !transactionActive(db);
    if (claims && !ownTransaction)
        lockNewRows(db, m_tableName);
    m_claimFollows = ownTransaction;
    // A new row's time-stamp ids move to free values before the checks and the write.
    m_idRetries = 0;
    // Only the insert statements report a clash and retry: a write by key reads the ids afresh.
    if (state() == DatasetState::Insert) {
        const bool retriesOnClash = cachedUpdates() && !LocalOnly && SqlType != urStandard && !WriteThrough;
        const QHash<QString, QString> ids = freeStampIds(false, !retriesOnClash);
        for (auto it = ids.begin(); it != ids.end(); ++it)
            fieldByName(it.key())->setAsString(it.value());
    }
    const bool checked = Verifying || CheckFields();
    m_claimFollows = false;
    if (!checked)
        throw AbortError();
    const bool editing = state() != DatasetState::Insert;
    auto claimed = [&](const std::function<void()> &write) {
        if (!ownTransaction) {
            write();
            return;
        }
        // The form's before-post handler runs first, outside the lock: it may ask the user.
        updateRecord();
        if (Handler h = handler(DatasetEvent::BeforePost))
            h(this);
        m_postGuard = true;
        beginTransaction(db);
        try {
            const int refused = claimKeys();
            if (refused >= 0) {
                rollbackTransaction(db);
                const TCheckData &c = CheckData.at(refused);
                if (!c.Message.isEmpty())
                    ShowPromptMsg(c.Message);
                if (c.FocusControl)
                    c.FocusControl->setFocus();
                else
                    focusFieldEditor(c.FocusField);
                throw AbortError();
            }
            write();
            commitTransaction(db);
        } catch (...) {
            m_postGuard = false;
            if (transactionActive(db))
                rollbackTransaction(db);
            throw;
        }
        m_postGuard = false;
    };
    // Only a write by key needs the key condition and the unchanged-value test.
    switch (writeMode()) {
    case WriteMode::KeyBased:
        if (!WriteThroughRecord(PrepareUpdateSQL(), editing))
            throw AbortError();
        post();
        // The row is stored: the cache holds it as written.
        commitUpdates();
        Saved = true;
        break;
    case WriteMode::UpdateStatements:
        claimed([&] {
            post();
            applyUpdates();
        });
        if (SqlType == urSql_Server)
            commitUpdates();
        // Only now is the record in the database.
        Saved = true;
        break;
    case WriteMode::PostOnly:
        post();
        Saved = true;
        break;
    }
}

void TKQQuery::CancelRecord()
{
    const bool aroundControls = !Verifying;
    ScopeExit cleanup([this, aroundControls] {
        lockGrids();
        setColouring(true);
        refreshFooters(aroundControls);
        Verifying = false;
        LocalOnly = false;
    });
    if (cachedUpdates() && ((SqlType != urStandard && !WriteThrough) || (LocalOnly && WriteThrough)))
        cancelUpdates();
    cancel();
}

void TKQQuery::DeleteRecord()
{
    Saved = false;
    m_postGuard = false;
    if (!active() || isEmpty())
        throw AbortError();
    deleteStatusRules();
    if (SkipDeleteQuestion)
        SkipDeleteQuestion = false;
    else if (!AskQuestion(QStringLiteral("请确认是否删除")))
        throw AbortError();

    takeFieldSnapshot();
    const WriteMode mode = writeMode();
    const KeyCondition key = mode == WriteMode::KeyBased ? PrepareUpdateSQL() : KeyCondition{};
    m_detailKey = KeyValue.trimmed().isEmpty() ? QString() : fieldByName(KeyValue)->asString();

    // The detail rows and the record go in one transaction: a failure anywhere
    // leaves both tables, and the cached row, as they were.
    bool marked = false;
    const Bookmark kept = bookmark();
    auto work = [&] {
        DeleteDetailRows();
        deleteRecord();
        marked = true;
        if (mode == WriteMode::KeyBased)
            DeleteThroughSQL(key);
        else if (mode == WriteMode::UpdateStatements)
            applyUpdates();
    };
    try {
        // Inside a caller's transaction the deletes are part of it.
        if (transactionActive(databaseName()))
            work();
        else
            inTransaction(databaseName(), work);
    } catch (...) {
        if (marked && cachedUpdates()) {
            cancelUpdates();
            gotoBookmark(kept);
        }
        CancelRecord();
        throw;
    }
    if (mode != WriteMode::PostOnly)
        commitUpdates();
    lockGrids();
    setColouring(true);
    refreshFooters(true);
    Verifying = false;
    LocalOnly = false;
    Saved = true;
}

bool TKQQuery::DeleteDetailRows()
{
    if (DetailTable.trimmed().isEmpty())
        return true;
    if (QyDetail)
        QyDetail->CloseQuery();
    if (KeyValue.trimmed().isEmpty())
        refuse(QStringLiteral("没有KeyValue 属性"));
    if (!ExecSQL(databaseName(), QStringLiteral("DELETE FROM ") + DetailTable + QStringLiteral(" WHERE ") + KeyValue +
                                     QStringLiteral(" = ?"),
                 {m_detailKey}))
        refuse(DetailDError + QStringLiteral("删除过程发生错误"));
    return true;
}

bool TKQQuery::DeleteThroughSQL(const KeyCondition &key)
{
    int deleted = 0;
    try {
        deleted = runSql(databaseName(), QStringLiteral("DELETE FROM ") + m_tableName + QStringLiteral(" WHERE ") +
                                             keyAndUnchanged(key),
                         key.params + key.unchangedParams)
                      .numRowsAffected();
    } catch (const DbError &) {
        refuse(QStringLiteral("数据删除过程发生错误"));
    }
    // The row is gone or holds what another user saved since it was read.
    if (deleted == 0)
        refuse(dbErrorCaseMessage(DbErrorCase::ChangedByOther));
    return true;
}

std::optional<QStringList> TKQQuery::keyColumnsOf(const QStringList &modifySql)
{
    QString joined;
    for (const QString &line : modifySql)
        joined += QLatin1Char(' ') + line;
    joined = joined.toUpper();
    const int where = int(joined.indexOf(QLatin1String(" WHERE ")));
    if (where < 0)
        return std::nullopt;
    QString rest = joined.mid(where + 7, 3000);
    QStringList columns;
    for (;;) {
        const int eq = int(rest.indexOf(QLatin1Char('=')));
        if (eq < 0)
            break;
        QString column = rest.left(eq).trimmed();
        while (column.startsWith(QLatin1Char('(')))
            column = column.mid(1).trimmed();
        columns << column;
        // The next pair follows the nearest AND or OR.
        const QString after = rest.mid(eq + 1);
        const int nextAnd = int(after.indexOf(QLatin1String(" AND ")));
        const int nextOr = int(after.indexOf(QLatin1String(" OR ")));
        if (nextAnd < 0 && nextOr < 0)
            break;
        if (nextAnd >= 0 && (nextOr < 0 || nextAnd < nextOr))
            rest = after.mid(nextAnd + 5);
        else
            rest = after.mid(nextOr + 4);
    }
    return columns;
}

const std::optional<QStringList> &TKQQuery::keyColumns()
{
    static const std::optional<QStringList> none;
    UpdateSql *u = updateObject();
    if (!u)
        return none;
    // The key columns are read from the modify statement's condition once for its text.
    const QStringList modifySql = u->modifySql();
    if (m_keyColumnsSql.isEmpty() || m_keyColumnsSql != modifySql) {
        m_keyColumnsSql = modifySql;
        m_keyColumns = keyColumnsOf(modifySql);
    }
    return m_keyColumns;
}

TKQQuery::KeyCondition TKQQuery::PrepareUpdateSQL()
{
    KeyCondition key;
    UpdateSql *u = updateObject();
    if (!u)
        return key;
    m_innerUpdate->setInsertSql(u->insertSql());
    m_innerUpdate->setModifySql(u->modifySql());
    m_innerUpdate->setDeleteSql(u->deleteSql());
    const std::optional<QStringList> &columns = keyColumns();
    if (!columns)
        return key;
    const bool inserting = state() == DatasetState::Insert;
    const Dialect &dialect = DbRegistry::dialect(databaseName());
    // The texts depend only on the statement, the backend and the names and types of the
    // fields they test: a run of saves builds them once and binds each row's values.
    ConditionShape shape;
    shape.backend = dialect.backend();
    shape.modifySql = m_keyColumnsSql;
    QList<Field *> keyFields;
    for (const QString &column : std::as_const(*columns)) {
        Field *f = fieldByName(column.mid(column.lastIndexOf(QLatin1Char('.')) + 1));
        keyFields << f;
        shape.fields.push_back({f->fieldName(), f->dataType(), f->scale()});
        const std::optional<QVariant> began = inserting ? std::nullopt : snapshotValue(f);
        if (!began)
            key.params << f->value();
        else
            key.params << f->parseText(ValueRef(&*began).toString());
    }
    const qsizetype keyCount = keyFields.size();
    if (!inserting)
        for (Field *f : u->writtenFields(*this, UpdateKind::Modify)) {
            if (f->kind() != FieldKind::Data || keyFields.contains(f))
                continue;
            shape.fields.push_back({f->fieldName(), f->dataType(), f->scale()});
            key.unchangedParams << f->oldValue();
        }
    if (!m_conditionShape || !(*m_conditionShape == shape)) {
        QStringList terms;
        for (qsizetype i = 0; i < keyCount; ++i) {
            const QString &column = columns->at(i);
            const QString param = QStringLiteral(":KQ_KEY") + QString::number(i + 1);
            if (shape.fields[size_t(i)].type == FieldType::Date)
                terms << dialect.dateKey(column) + QStringLiteral(" = ") + dialect.dateKey(param);
            else
                terms << column + QStringLiteral(" = ") + param;
        }
        m_keyText = terms.join(QStringLiteral(" AND "));
        QStringList unchanged;
        for (size_t i = size_t(keyCount); i < shape.fields.size(); ++i) {
            const ConditionShape::Term &t = shape.fields[i];
            const QString param = QStringLiteral(":KQ_OLD") + QString::number(unchanged.size() + 1);
            unchanged << dialect.sameStoredValue(t.name, param, t.type, t.scale);
        }
        m_unchangedText = unchanged.join(QStringLiteral(" AND "));
        m_conditionShape = std::move(shape);
    }
    key.text = m_keyText;
    key.unchanged = m_unchangedText;
    return key;
}

bool TKQQuery::WriteThroughRecord(const KeyCondition &key, bool editing)
{
    if (Handler h = handler(DatasetEvent::BeforePost))
        h(this);
    m_postGuard = true;
    const bool appendIfMissing = AppendIfMissing;
    AppendIfMissing = false;
    // A save that changes nothing writes nothing.
    if (editing && !appendIfMissing) {
        const QList<Field *> written = m_innerUpdate->writtenFields(*this, UpdateKind::Modify);
        if (!written.isEmpty() && !UpdateSql::anyChanged(written))
            return true;
    }

    SqlQuery &in = *m_inner;
    auto select = [&] {
        in.close();
        in.setDatabaseName(databaseName());
        in.setSql({QStringLiteral("SELECT * FROM ") + m_tableName + QStringLiteral(" WHERE ") + key.text});
        in.clearParams();
        for (int i = 0; i < key.params.size(); ++i)
            in.setParam(QStringLiteral("KQ_KEY%1").arg(i + 1), key.params.at(i));
        in.open();
    };
    try {
        select();
        if (in.isEmpty()) {
            if (!editing || appendIfMissing) {
                in.append();
            } else {
                in.close();
                if (Verifying)
                    CancelRecord();
                ShowPromptMsg(QStringLiteral("该记录已被其它用户删除或在其它窗口被删除"));
                return false;
            }
        } else {
            if (!editing) {
                // A new record whose key is already stored: writing it would overwrite that row.
                in.close();
                ShowPromptMsg(QStringLiteral("数据库中已经有相同关键字的记录，不能重复保存"));
                return false;
            }
            // Another user saved the row since it was read: writing the record would
            // put back what it was read with. (A modify statement derived from the
            // schema tests the row again as it writes.)
            if (!key.unchanged.isEmpty()
                && GetSQLValueStr(databaseName(),
                                  QStringLiteral("SELECT COUNT(*) FROM ") + m_tableName + QStringLiteral(" WHERE ") +
                                      keyAndUnchanged(key),
                                  key.params + key.unchangedParams)
                           .toInt() == 0) {
                in.close();
                if (Verifying)
                    CancelRecord();
                ShowPromptMsg(dbErrorCaseMessage(DbErrorCase::ChangedByOther));
                return false;
            }
            in.edit();
        }
        for (Field *f : fields()) {
            if (f->kind() != FieldKind::Data)
                continue;
            if (Field *g = in.findField(f->fieldName()); g && g->kind() == FieldKind::Data)
                g->setValue(f->value());
        }
        in.post();
        in.applyUpdates();
        in.close();
        if (!editing) {
            select();
            const bool found = !in.isEmpty();
            in.close();
            if (!found) {
                ShowPromptMsg(QStringLiteral("数据保存过程发生错误,可能数据库索引已损坏，请先修复损坏的数据库索引"));
                return false;
            }
        }
        return true;
    } catch (const std::exception &e) {
        if (!isEditing() && active() && !isEmpty())
            edit();
        ShowPromptMsg(keyWriteFailure(e));
        if (in.isEditing()) {
            in.cancel();
            in.close();
            throw AbortError();
        }
        in.close();
        return false;
    }
}

// ---------------------------------------------------------------- checks

TKQQuery::Statement TKQQuery::BuildCheckSQL(int check, bool &changed) const
{
    const TCheckData &c = CheckData.at(check);
    const Dialect &dialect = DbRegistry::dialect(databaseName());
    const bool inserting = state() == DatasetState::Insert;
    Statement st;
    QStringList terms;
    if (findField(c.FocusField)) {
        for (const TCheckFieldsData &k : c.Keys) {
            if (k.FieldName.isEmpty() || k.KeyName.isEmpty())
                continue;
            const QString text = fieldByName(k.FieldName)->asString();
            if (text != k.Value || inserting)
                changed = true;
            const QString value = k.FixedValue.isEmpty() ? text : k.FixedValue;
            if (text.isEmpty() && k.FixedValue.isEmpty() && c.SkipIfEmpty)
                return {};
            const QString type = k.DataType.trimmed().toUpper();
            if (type == QLatin1String("N")) {
                const std::optional<Decimal> n = Decimal::parse(value);
                terms << k.KeyName + QStringLiteral(" = ?");
                st.params << (n ? QVariant(n->toString()) : QVariant(value));
            } else if (type == QLatin1String("C")) {
                // Text keys compare without regard to the case of Latin letters.
                terms << QStringLiteral("UPPER(") + k.KeyName + QStringLiteral(") = UPPER(?)");
                st.params << value;
            } else if (type == QLatin1String("D")) {
                const QDate d = DateFromText(value.left(10));
                terms << dialect.dateKey(k.KeyName) + QStringLiteral(" = ") + dialect.dateKey(QStringLiteral("?"));
                st.params << (d.isValid() ? QVariant(d) : QVariant(value));
            }
        }
    }
    st.text = c.SQLPrefix + terms.join(QStringLiteral(" and ")) + c.SQLSuffix;
    return st;
}

bool TKQQuery::CheckFields()
{
    if (FieldsData) {
        for (const TFieldsData &d : *FieldsData) {
            Field *f = findField(d.FieldName);
            if (!f)
                continue;
            const QString text = f->asString();
            QString failure;
            const QString caption = shownCaption(d);
            if (d.Required && text.trimmed().isEmpty() &&
                !(d.EditControl && !editorText(d.EditControl).trimmed().isEmpty())) {
                failure = caption + QStringLiteral("必须有一个值");
            } else if (d.DataType == QLatin1String("N") && !text.trimmed().isEmpty()) {
                const std::optional<Decimal> n = f->isNumeric() ? f->asDecimal() : Decimal::parse(text.trimmed());
                if (!n)
                    failure = caption + QStringLiteral("是错误的数据");
                else if (n->isNegative() && NonNegativeKind(NumberKindOf(d.FieldName)))
                    failure = caption + QStringLiteral("不能小于零"); // areas and unit prices
            } else if (d.DataType == QLatin1String("D") && !text.trimmed().isEmpty()) {
                if (f->dataType() != FieldType::Date && f->dataType() != FieldType::DateTime) {
                    const QDate date = DateFromText(text.trimmed());
                    if (!date.isValid())
                        failure = caption + QStringLiteral("是错误的数据");
                    else
                        f->setAsString(date.toString(QStringLiteral("yyyy-MM-dd")));
                }
            }
            if (!failure.isEmpty()) {
                ShowPromptMsg(failure);
                if (d.EditControl)
                    d.EditControl->setFocus();
                else
                    focusFieldEditor(d.FieldName);
                return false;
            }
        }
    }

    for (int i = 0; i < CheckData.size(); ++i) {
        const TCheckData &c = CheckData.at(i);
        if (c.SQLPrefix.trimmed().isEmpty())
            continue;
        // Text keys are checked and stored without trailing blanks.
        if (findField(c.FocusField)) {
            for (const TCheckFieldsData &k : c.Keys) {
                if (k.FieldName.isEmpty() || k.KeyName.isEmpty() || k.DataType.trimmed().toUpper() != QLatin1String("C"))
                    continue;
                Field *f = fieldByName(k.FieldName);
                if (f->dataType() == FieldType::String && !f->isNull()) {
                    const QString t = f->asString();
                    if (rightTrimmed(t) != t)
                        f->setAsString(rightTrimmed(t));
                }
            }
        }
        bool changed = false;
        Statement st = BuildCheckSQL(i, changed);
        if (st.isEmpty())
            continue;
        if (c.Unique && !changed)
            continue;
        std::optional<QVariantList> row;
        try {
            row = firstRow(databaseName(), st);
        } catch (const std::exception &) {
            ShowPromptMsg(kDbOperationError);
            return false;
        }
        auto fill = [this, &c](const QVariantList &values) {
            QString list = c.FillFields;
            int n = 0;
            while (!list.isEmpty()) {
                const int comma = int(list.indexOf(QLatin1Char(',')));
                const QString name = (comma < 0 ? list : list.left(comma)).trimmed();
                if (!name.isEmpty())
                    fieldByName(name)->setAsString(n < values.size() ? plainTextOf(values.at(n)) : QString());
                ++n;
                if (comma < 0)
                    break;
                list = list.mid(comma + 1, 100);
            }
        };
        bool pass;
        if (c.Unique) {
            pass = !row;
            if (row && RegenerateInsertValue(c.FocusField)) {
                changed = false;
                st = BuildCheckSQL(i, changed);
                try {
                    // A new row's id taken again by another workstation meanwhile: the
                    // write's own transaction moves it on under the lock.
                    pass = (m_claimFollows && state() == DatasetState::Insert) || !firstRow(databaseName(), st);
                } catch (const std::exception &) {
                    ShowPromptMsg(kDbOperationError);
                    return false;
                }
            }
        } else {
            pass = bool(row);
            if (row)
                fill(*row);
        }
        if (!pass && c.ConfirmOnly) {
            if (st == m_lastConfirmed) {
                pass = true;
            } else if (AskQuestion(c.Message)) {
                m_lastConfirmed = st;
                pass = true;
                if (!c.Unique)
                    fill({});
            } else {
                m_lastConfirmed = {};
            }
        }
        if (!pass) {
            if (!c.Message.isEmpty() && !c.ConfirmOnly)
                ShowPromptMsg(c.Message);
            if (c.FocusControl)
                c.FocusControl->setFocus();
            else
                focusFieldEditor(c.FocusField);
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- verification

void TKQQuery::VerifyRecord(const QString &status)
{
    if (!active() || isEmpty())
        return;
    Verifying = true;
    disableControls();
    auto finish = [this] {
        Verifying = false;
        if (isEditing())
            CancelRecord();
        enableControls();
    };
    try {
        EditRecord();
        fieldByName(kStatusField)->setAsString(status);
        fieldByName(QStringLiteral("VERIFY_NAME"))->setAsString(VerifyName);
        fieldByName(QStringLiteral("VERIFY_DATE"))->setAsString(VerifyDate);
        SaveRecord();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void CommitRoomSaves(TKQQuery *rooms)
{
    const QString db = rooms->databaseName();
    try {
        commitTransaction(db);
    } catch (...) {
        rollbackTransaction(db);
        rooms->CloseQuery();
        rooms->OpenQuery();
        throw;
    }
}

RoomSavesRun::RoomSavesRun(TKQQuery *rooms, Columns columns)
    : m_prepared(rooms->databaseName()), m_quietGrid(rooms), m_deferred(rooms)
{
    if (columns == ChangedColumnsOnly)
        m_changedOnly.emplace(rooms->updateObject());
}

} // namespace velmora
