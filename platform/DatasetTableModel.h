#pragma once
#include "DataSource.h"
#include "Decimal.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <QItemSelectionModel>
#include <vector>

namespace velmora {

// A table model over a dataset: one row per visible row, one column per visible
// field in field order. The dataset's current row and the view's current index
// follow each other when a selection model is attached.
class DatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetTableModel(QObject *parent = nullptr);

    void setDataSource(DataSource *src);
    DataSource *dataSource() const { return m_source; }
    Dataset *dataset() const { return m_source ? m_source->dataset() : nullptr; }
    // Keeps the selection's current row and the dataset's cursor in step.
    void setSelectionModel(QItemSelectionModel *sel);
    QItemSelectionModel *selectionModel() const { return m_sel; }

    Field *fieldAt(int column) const;
    // The cell's text as its display role gives it, without a model index or a variant.
    QString displayText(int row, int column) const;
    int columnOf(const QString &fieldName) const; // -1 when not shown

    // Footer values from the cache, without moving the cursor.
    Decimal sum(const QString &fieldName) const;
    std::vector<Decimal> sums(const QStringList &fieldNames) const; // zero for a field not found
    int count() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The roles a delegate asks of a cell answered from one look-up of its field.
    void multiData(const QModelIndex &index, QModelRoleDataSpan roleDataSpan) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Role giving the field's stored value (Decimal, QDate ...).
    static constexpr int ValueRole = Qt::UserRole + 1;

signals:
    void footersChanged();

private:
    void rebuildColumns();
    static QVariant cellData(const Field *f, int row, int role);
    static QString displayTextOf(const Field *f, int row);
    void hookDataset();
    void reset();
    void syncCurrent();
    void onCurrentChanged(const QModelIndex &cur);

    QPointer<DataSource> m_source;
    QPointer<QItemSelectionModel> m_sel;
    QList<QMetaObject::Connection> m_conns;
    QMetaObject::Connection m_selConn;
    QPointer<Dataset> m_hooked;
    QList<QMetaObject::Connection> m_dsConns;
    std::vector<Field *> m_columns;
    bool m_syncing = false;
    bool m_inChange = false; // between a dataset's row change and its end
    int m_rowCount = 0; // rows as announced to the views
    bool m_rowsPending = false; // rows came or went while the controls were disabled
};

} // namespace velmora
