/*
 * Creates an edit box bound to one field of a data source, accepting floating-point input, with
 * the unit as the caption of its button; the given parent owns it.
 */
#include "UnitEdit.h"

#include "KQLEditUnit.h"

namespace velmora {

TKQLDBComboEdit *MakeUnitEdit(QWidget *parent, DataSource *source, const QString &field, const QString &name,
                              const QString &unit, int maxLength)
{
    auto *e = new TKQLDBComboEdit(parent);
    e->setObjectName(name);
    e->setDataSource(source);
    e->setDataField(field);
    e->setEditType(etFloat);
    e->setButtonCaption(unit);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setEditMaxLength(e, maxLength);
    return e;
}

} // namespace velmora
