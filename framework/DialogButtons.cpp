/*
 * Makes named push buttons and lines them up behind a stretch.
 */
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace velmora {

QPushButton *NamedButton(QWidget *owner, const char *name, const QString &caption, AutoDefault autoDefault)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    // Qt switches auto-default on for a push button inside a QDialog, so it has to be cleared
    // explicitly.
    if (autoDefault == AutoDefault::Off)
        b->setAutoDefault(false);
    return b;
}

QHBoxLayout *RightButtonRow(std::initializer_list<QWidget *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace velmora
