#pragma once
// The bound number box with a unit caption at its right edge ("平米", "元", "%"),
// as the area and money boxes of the register's pop-up editors show them.
#include <QString>

class QWidget;

namespace velmora {

class DataSource;
class TKQLDBComboEdit;

// A box of `field` named `name`, at most `maxLength` characters, numbers only.
TKQLDBComboEdit *MakeUnitEdit(QWidget *parent, DataSource *source, const QString &field, const QString &name,
                              const QString &unit, int maxLength);

} // namespace velmora
