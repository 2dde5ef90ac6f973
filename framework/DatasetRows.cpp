/*
 * Presents a dataset's fields as numbered report columns and reads cells straight from a given
 * row. Column numbers count only the fields that pass the visibility filter, and columns() and
 * fieldAt() apply the same filter, so a number taken from the one is good for the other.
 */
#include "DatasetRows.h"
#include "Field.h"

namespace velmora {
namespace {

RowSource::Kind kindOf(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return RowSource::Kind::Integer;
    case FieldType::Decimal:
    case FieldType::Float: return RowSource::Kind::Decimal;
    case FieldType::Date: return RowSource::Kind::Date;
    case FieldType::DateTime: return RowSource::Kind::DateTime;
    case FieldType::Boolean: return RowSource::Kind::Boolean;
    default: return RowSource::Kind::Text;
    }
}

} // namespace

// The dataset is only pointed to, not owned, so it must outlive this object; null reads as
// inactive, with no columns and no rows.
DatasetRows::DatasetRows(const Dataset *dataset, bool visibleOnly) : m_dataset(dataset), m_visibleOnly(visibleOnly) {}

QList<Field *> DatasetRows::fields() const
{
    QList<Field *> out;
    if (!m_dataset)
        return out;
    for (Field *f : m_dataset->fields())
        if (!m_visibleOnly || f->visible())
            out << f;
    return out;
}

bool DatasetRows::isActive() const { return m_dataset && m_dataset->active(); }

QList<RowSource::Column> DatasetRows::columns() const
{
    QList<Column> out;
    for (const Field *f : fields())
        out << Column{f->fieldName(), f->displayLabel(), kindOf(f->dataType())};
    return out;
}

int DatasetRows::rowCount() const { return isActive() ? m_dataset->recordCount() : 0; }

// Read cell by cell: found without building the column list each time.
Field *DatasetRows::fieldAt(int column) const
{
    if (!m_dataset || column < 0)
        return nullptr;
    // `i` walks all fields while `k` counts the accepted ones: with A, hidden B and C, column 1 is
    // C when only visible fields are wanted.
    for (int i = 0, k = 0; i < m_dataset->fieldCount(); ++i) {
        Field *f = m_dataset->field(i);
        if (m_visibleOnly && !f->visible())
            continue;
        if (k++ == column)
            return f;
    }
    return nullptr;
}

QVariant DatasetRows::value(int row, int column) const
{
    const Field *f = fieldAt(column);
    // A column out of range gives an empty value instead of a failure; the row is passed on
    // unchecked.
    return f ? f->valueAt(row) : QVariant();
}

QString DatasetRows::text(int row, int column) const
{
    const Field *f = fieldAt(column);
    return f ? f->displayTextAt(row) : QString();
}

Decimal DatasetRows::decimal(int row, int column) const
{
    const Field *f = fieldAt(column);
    return f ? f->refAt(row).toDecimal() : Decimal();
}

} // namespace velmora
