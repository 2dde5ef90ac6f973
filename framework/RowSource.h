#pragma once
// The rows a list report or a spreadsheet export reads: named, captioned columns
// of a declared kind and rows of values. A dataset is handed over through a thin
// adapter; tests and small windows use MemoryRows.
#include "Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace velmora {

class RowSource {
public:
    enum class Kind { Text, Integer, Decimal, Date, DateTime, Boolean };
    struct Column {
        QString name;
        QString caption;
        Kind kind = Kind::Text;
    };

    virtual ~RowSource() = default;
    // Open, so that its rows may be read.
    virtual bool isActive() const = 0;
    virtual QList<Column> columns() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;
    // The value as the field shows it: dates 'yyyy-MM-dd', date-times 'yyyy-MM-dd hh:mm:ss',
    // decimals with their own digits, empty for NULL.
    virtual QString text(int row, int column) const;
    // The value as a decimal (a null or a text that is no number: zero), for summaries.
    virtual Decimal decimal(int row, int column) const;

    int columnIndex(const QString &name) const; // by name, ignoring case; -1 when missing
    static QString textOf(const QVariant &v);
};

// Rows kept in memory.
class MemoryRows : public RowSource {
public:
    MemoryRows() = default;
    explicit MemoryRows(QList<Column> columns) : m_columns(std::move(columns)) {}
    void setActive(bool active) { m_active = active; }
    void setColumns(QList<Column> columns) { m_columns = std::move(columns); }
    void addRow(const QVariantList &row) { m_rows.append(row); }
    void clearRows() { m_rows.clear(); }

    bool isActive() const override { return m_active; }
    QList<Column> columns() const override { return m_columns; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int column) const override { return m_rows.value(row).value(column); }

private:
    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    bool m_active = true;
};

} // namespace velmora
