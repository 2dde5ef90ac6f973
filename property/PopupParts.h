#pragma once
// Parts the register's pop-up windows share: the bound number box with a unit
// caption at its right edge ("平米", "元", "%") and the bold title above a window's editors.
#include <QString>

class QLabel;
class QWidget;

namespace velmora {

class DataSource;
class TKQLDBComboEdit;

// A box of `field` named `name`, at most `maxLength` characters, numbers only.
TKQLDBComboEdit *MakeUnitEdit(QWidget *parent, DataSource *source, const QString &field, const QString &name,
                              const QString &unit, int maxLength);
// The title line named `name`, centred, in a larger bold font, at least `minWidth` wide.
QLabel *MakeTitleLabel(QWidget *parent, const QString &name, int minWidth = 0);

} // namespace velmora
