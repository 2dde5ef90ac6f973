/*
 * Presents a dataset as a table whose column numbers count only the fields that pass the
 * visible-only switch. The column list and the cell readers apply the same filter in the same
 * field order, so a number from one fits the other; change both together. Cells are read from the
 * dataset at each call.
 */
#include "KQDatasetRows.h"
#include "Field.h"

namespace velmora {
namespace {

TKQRowSource::Kind kindOf(FieldType t)
{
    switch (t) {
    case FieldType::Integer: return TKQRowSource::Kind::Integer;
    case FieldType::Decimal:
    case FieldType::Float: return TKQRowSource::Kind::Decimal;
    case FieldType::Date: return TKQRowSource::Kind::Date;
    case FieldType::DateTime: return TKQRowSource::Kind::DateTime;
    case FieldType::Boolean: return TKQRowSource::Kind::Boolean;
    // Any type not listed above is treated as text.
    default: return TKQRowSource::Kind::Text;
    }
}

} // namespace

TKQDatasetRows::TKQDatasetRows(const Dataset *dataset, bool visibleOnly) : m_dataset(dataset), m_visibleOnly(visibleOnly) {}

QList<Field *> TKQDatasetRows::fields() const
{
    QList<Field *> out;
    if (!m_dataset)
        return out;
    for (Field *f : m_dataset->fields())
        if (!m_visibleOnly || f->visible())
            out << f;
    return out;
}

bool TKQDatasetRows::isActive() const { return m_dataset && m_dataset->active(); }

QList<TKQRowSource::Column> TKQDatasetRows::columns() const
{
    QList<Column> out;
    for (const Field *f : fields())
        out << Column{f->fieldName(), f->displayLabel(), kindOf(f->dataType())};
    return out;
}

// A closed dataset has no rows, although columns() still lists its fields.
int TKQDatasetRows::rowCount() const { return isActive() ? m_dataset->recordCount() : 0; }

// Read cell by cell: found without building the column list each time.
Field *TKQDatasetRows::fieldAt(int column) const
{
    if (!m_dataset || column < 0)
        return nullptr;
    // i counts fields and k the ones let through. With A visible, B hidden and C visible, column 1
    // skips B and returns C.
    for (int i = 0, k = 0; i < m_dataset->fieldCount(); ++i) {
        Field *f = m_dataset->field(i);
        if (m_visibleOnly && !f->visible())
            continue;
        if (k++ == column)
            return f;
    }
    return nullptr;
}

QVariant TKQDatasetRows::value(int row, int column) const
{
    const Field *f = fieldAt(column);
    // An unknown column gives an invalid value; the row goes to the field unchecked, so the caller
    // keeps it in range.
    return f ? f->valueAt(row) : QVariant();
}

QString TKQDatasetRows::text(int row, int column) const
{
    const Field *f = fieldAt(column);
    return f ? f->displayTextAt(row) : QString();
}

Decimal TKQDatasetRows::decimal(int row, int column) const
{
    const Field *f = fieldAt(column);
    return f ? f->refAt(row).toDecimal() : Decimal();
}

} // namespace velmora
