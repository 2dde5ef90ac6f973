/*
 * Builds a centred, bold title label in a font 1.3 times the label's own size, so 10 points become
 * 13.
 */
#include "PopupParts.h"

#include <QLabel>

namespace velmora {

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
