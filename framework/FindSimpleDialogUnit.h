/*
 * Narrows the shared find component to a form that yields one SQL text, read with GetSQLText after
 * Execute returns true.
 */
#pragma once
// The one-condition search-dialog component.
#include "FindFormDialogUnit.h"
#include "KQFindSimpleFormUnit.h"

namespace velmora {

class TFindSimpleFormDialog : public TFindDialogComponent {
    Q_OBJECT
public:
    explicit TFindSimpleFormDialog(QObject *owner = nullptr);

    TKQFindSimpleForm *form() const;
    void GetSQLText(QString &text) const;

protected:
    void preselect() override;
};

} // namespace velmora
