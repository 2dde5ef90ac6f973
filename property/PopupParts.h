#pragma once
// Parts the register's pop-up windows share: the bold title above a window's editors.
#include <QString>

class QLabel;
class QWidget;

namespace velmora {

// The title line named `name`, centred, in a larger bold font, at least `minWidth` wide.
QLabel *MakeTitleLabel(QWidget *parent, const QString &name, int minWidth = 0);

} // namespace velmora
