#pragma once
// The rows of a dataset as a list report or a spreadsheet export reads them:
// every field (or only the visible ones) as a column, read from the row cache
// without moving the cursor.
#include "Dataset.h"
#include "RowSource.h"

namespace velmora {

class DatasetRows : public RowSource {
public:
    explicit DatasetRows(const Dataset *dataset, bool visibleOnly = false);

    bool isActive() const override;
    QList<Column> columns() const override;
    int rowCount() const override;
    QVariant value(int row, int column) const override;
    QString text(int row, int column) const override;
    Decimal decimal(int row, int column) const override;

private:
    QList<Field *> fields() const;
    Field *fieldAt(int column) const; // nullptr when there is none
    const Dataset *m_dataset;
    bool m_visibleOnly;
};

} // namespace velmora
