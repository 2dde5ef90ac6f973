/*
 * Presents a dataset's records to Qt views and keeps the view's current row and the dataset's
 * cursor on the same record. A new source or dataset goes through hookDataset(), which connects
 * the dataset's signals; changes of structure lead to reset(), which reads columns and row count
 * afresh. A single row coming or going is announced by a begin/end pair around a change of
 * m_rowCount. m_syncing and m_inChange keep the two directions of row following from answering
 * each other, and m_rowsPending remembers row changes made while controls are disabled.
 */
#include "DatasetTableModel.h"
#include "DBControls.h"

#include <QItemSelectionModel>

namespace velmora {

DatasetTableModel::DatasetTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetTableModel::setDataSource(DataSource *src)
{
    for (auto &c : m_conns)
        QObject::disconnect(c);
    m_conns.clear();
    for (auto &c : m_dsConns)
        QObject::disconnect(c);
    m_dsConns.clear();
    // With the hook cleared, hookDataset() connects again even when the new source serves the same
    // dataset.
    m_hooked = nullptr;
    // The source changes inside the reset, because dataset(), and with it the columns, depends on
    // it.
    beginResetModel();
    m_source = src;
    rebuildColumns();
    endResetModel();
    if (!src)
        return;
    m_conns << connect(src, &DataSource::datasetChanged, this, [this] {
        // Kept for the comparison below, because hookDataset() overwrites m_hooked.
        const Dataset *before = m_hooked;
        hookDataset();
        // The same dataset while its controls are disabled (a long run): shown again, once,
        // when they are enabled.
        if (m_hooked && m_hooked == before && m_hooked->controlsDisabled()) {
            m_rowsPending = true;
            return;
        }
        reset();
    });
    m_conns << connect(src, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    hookDataset();
    syncCurrent();
}

// The structure follows the dataset at once (the model must stay consistent);
// values and the current row follow only while its controls are enabled.
void DatasetTableModel::hookDataset()
{
    Dataset *ds = dataset();
    // m_hooked turns null by itself when its dataset is destroyed, so null against null counts as
    // unchanged only when no old connections are left to clear.
    if (ds == m_hooked && (ds || m_dsConns.isEmpty()))
        return;
    for (auto &c : m_dsConns)
        QObject::disconnect(c);
    m_dsConns.clear();
    m_hooked = ds;
    if (!ds)
        return;
    m_dsConns << connect(ds, &Dataset::rowsReset, this, [this] { reset(); });
    m_dsConns << connect(ds, &Dataset::fieldsLayoutChanged, this, [this] { reset(); });
    // While controls are disabled (a long run writing rows) the views hear nothing of
    // rows coming and going: the rows are announced again, once, when they are enabled.
    m_dsConns << connect(ds, &Dataset::aboutToInsertRow, this, [this, ds](int row) {
        // Set even when nothing is announced: syncCurrent() and onCurrentChanged() stay out until
        // the row is in place.
        m_inChange = true;
        if (ds->controlsDisabled())
            m_rowsPending = true;
        else if (!m_columns.empty())
            beginInsertRows({}, row, row);
    });
    m_dsConns << connect(ds, &Dataset::rowInserted, this, [this, ds](int) {
        m_inChange = false;
        if (m_columns.empty() || ds->controlsDisabled())
            return;
        // Raised before endInsertRows(), which makes views ask rowCount(). With 5 rows, an insert
        // at 2 is announced as 2 to 2 and the count is 6 by then.
        ++m_rowCount;
        endInsertRows();
        emit footersChanged();
        syncCurrent();
    });
    m_dsConns << connect(ds, &Dataset::aboutToRemoveRow, this, [this, ds](int row) {
        m_inChange = true;
        if (ds->controlsDisabled())
            m_rowsPending = true;
        else if (!m_columns.empty())
            beginRemoveRows({}, row, row);
    });
    m_dsConns << connect(ds, &Dataset::rowRemoved, this, [this, ds](int) {
        m_inChange = false;
        if (m_columns.empty() || ds->controlsDisabled())
            return;
        --m_rowCount;
        endRemoveRows();
        emit footersChanged();
        syncCurrent();
    });
    m_dsConns << connect(ds, &Dataset::recordChanged, this, [this, ds](int row) {
        // While controls are disabled the rows are shown again when they are enabled.
        if (ds->controlsDisabled())
            return;
        // A row outside the announced range has no valid index and is not passed on; the footers
        // are refreshed all the same.
        if (row >= 0 && row < rowCount() && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit footersChanged();
    });
    m_dsConns << connect(ds, &Dataset::scrolled, this, [this] { syncCurrent(); });
    m_dsConns << connect(ds, &Dataset::controlsEnabled, this, [this] {
        if (m_rowsPending) {
            m_rowsPending = false;
            reset();
            return;
        }
        // No row came or went, but changed values and scrolling were ignored while disabled, so
        // the whole table is declared changed and the cursor is followed again.
        if (rowCount() > 0 && !m_columns.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        emit footersChanged();
        syncCurrent();
    });
}

void DatasetTableModel::setSelectionModel(QItemSelectionModel *sel)
{
    // One selection model is followed at a time; null ends the following.
    QObject::disconnect(m_selConn);
    m_sel = sel;
    if (sel)
        m_selConn = connect(sel, &QItemSelectionModel::currentChanged, this,
                            [this](const QModelIndex &cur, const QModelIndex &) { onCurrentChanged(cur); });
    syncCurrent();
}

// Leaves no columns and no rows when the dataset is absent or inactive. Call it only between
// beginResetModel() and endResetModel(), as it changes the shape the views rely on.
void DatasetTableModel::rebuildColumns()
{
    m_columns.clear();
    m_rowCount = 0;
    Dataset *ds = dataset();
    if (!ds || !ds->active())
        return;
    m_rowCount = ds->recordCount();
    for (Field *f : ds->fields())
        if (f->visible())
            m_columns.push_back(f);
}

void DatasetTableModel::reset()
{
    beginResetModel();
    rebuildColumns();
    endResetModel();
    emit footersChanged();
    syncCurrent();
}

void DatasetTableModel::syncCurrent()
{
    Dataset *ds = dataset();
    if (!m_sel || !ds || m_syncing || m_inChange || ds->controlsDisabled())
        return;
    const int row = ds->active() ? ds->currentRow() : -1;
    if (row < 0 || row >= rowCount() || m_columns.empty())
        return;
    const QModelIndex cur = m_sel->currentIndex();
    if (cur.isValid() && cur.row() == row)
        return;
    m_syncing = true;
    // The view's column is kept while it still exists; otherwise the first one is taken.
    const int col = cur.isValid() && cur.column() < columnCount() ? cur.column() : 0;
    m_sel->setCurrentIndex(index(row, col), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

void DatasetTableModel::onCurrentChanged(const QModelIndex &cur)
{
    Dataset *ds = dataset();
    // While rows come and go the view moves its current index itself: the dataset leads then.
    if (m_syncing || m_inChange || !ds || !ds->active() || !cur.isValid() || cur.row() == ds->currentRow())
        return;
    // A scrolled signal arriving during setRecNo() must not start syncCurrent() in the middle of
    // the move.
    m_syncing = true;
    // A refusal to move (an open record that does not post) cannot pass through the
    // view's event: it is reported, and the view goes back to the dataset's row.
    try {
        // Record numbers start at 1, model rows at 0: row 4 is record 5.
        ds->setRecNo(cur.row() + 1);
    } catch (...) {
        // Cleared first, or the syncCurrent() below would return without moving the view back.
        m_syncing = false;
        reportControlError(nullptr, std::current_exception());
        syncCurrent();
        return;
    }
    m_syncing = false;
    // If the dataset settled on another row than the one asked for, the view follows it there.
    syncCurrent();
}

Field *DatasetTableModel::fieldAt(int column) const
{
    return column >= 0 && column < int(m_columns.size()) ? m_columns[size_t(column)] : nullptr;
}

int DatasetTableModel::columnOf(const QString &fieldName) const
{
    // Only the name asked for is trimmed and upper-cased, so " qty" finds a field named QTY.
    const QString u = fieldName.trimmed().toUpper();
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->fieldName() == u)
            return int(i);
    return -1;
}

Decimal DatasetTableModel::sum(const QString &fieldName) const { return sums({fieldName}).front(); }

std::vector<Decimal> DatasetTableModel::sums(const QStringList &fieldNames) const
{
    Dataset *ds = dataset();
    if (!ds || !ds->active())
        return std::vector<Decimal>(size_t(fieldNames.size()));
    std::vector<const Field *> fields;
    // Each name adds one entry, found or not, so the list has the length and order of the names.
    for (const QString &name : fieldNames)
        fields.push_back(ds->findField(name));
    return ds->sumsOf(fields);
}

// Asks the dataset itself; rowCount() gives the number announced to the views, which can lag
// behind while controls are disabled.
int DatasetTableModel::count() const
{
    Dataset *ds = dataset();
    return ds && ds->active() ? ds->recordCount() : 0;
}

int DatasetTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // Without columns, row changes are not announced, so no rows are reported either; the next
    // reset reads the count again.
    return m_columns.empty() ? 0 : m_rowCount;
}

int DatasetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetTableModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index of another model or outside the present rows and columns, so cellData()
    // gets a row in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Field *f = fieldAt(index.column());
    return f ? cellData(f, index.row(), role) : QVariant();
}

void DatasetTableModel::multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const
{
    const Field *f = checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
                         ? fieldAt(index.column())
                         : nullptr;
    for (QModelRoleData &d : roleDataSpan)
        d.setData(f ? cellData(f, index.row(), d.role()) : QVariant());
}

QString DatasetTableModel::displayText(int row, int column) const
{
    const Field *f = row >= 0 && row < rowCount() ? fieldAt(column) : nullptr;
    return f ? displayTextOf(f, row) : QString();
}

QString DatasetTableModel::displayTextOf(const Field *f, int row)
{
    if (f->dataType() == FieldType::Blob)
        return f->refAt(row).isNull() ? QString() : QStringLiteral("(BLOB)");
    if (f->dataType() == FieldType::Memo)
        return f->refAt(row).isNull() ? QString() : QStringLiteral("(MEMO)");
    return f->displayTextAt(row);
}

QVariant DatasetTableModel::cellData(const Field *f, int row, int role)
{
    switch (role) {
    case Qt::DisplayRole:
        return displayTextOf(f, row);
    case Qt::EditRole:
        return f->refAt(row).toString();
    case ValueRole:
        return f->valueAt(row);
    case Qt::TextAlignmentRole:
        return f->isNumeric() ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// Columns give the field's label, or its name under Qt::UserRole; rows are numbered from 1, so
// section 0 shows 1.
QVariant DatasetTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal) {
        Field *f = fieldAt(section);
        if (!f)
            return {};
        if (role == Qt::DisplayRole)
            return f->displayLabel();
        if (role == Qt::UserRole)
            return f->fieldName();
        return {};
    }
    if (role == Qt::DisplayRole)
        return section + 1;
    return {};
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace velmora
