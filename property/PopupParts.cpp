#include "PopupParts.h"

#include "KQLEditUnit.h"

#include <QLabel>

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

QLabel *MakeTitleLabel(QWidget *parent, const QString &name, int minWidth)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(minWidth);
    QFont big = l->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    l->setFont(big);
    return l;
}

} // namespace velmora
