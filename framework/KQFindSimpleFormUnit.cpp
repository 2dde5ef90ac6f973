/*
 * Lays out the base's shared criteria rows and buttons as a one-condition dialog, whose OK checks
 * the input and keeps the condition text for the caller to read.
 */
#include "KQFindSimpleFormUnit.h"

#include "KQEditUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TKQFindSimpleForm::TKQFindSimpleForm(QWidget *parent) : TKQFindFormBase(FindDialogKind::Simple, parent)
{
    setObjectName(QStringLiteral("KQFindSimpleForm"));
    QGridLayout *grid = criteriaGrid();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(SureButton);
    buttons->addWidget(AllDataButton);
    buttons->addWidget(CloseButton);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    resize(427, 137);
    setPopupKinds({"BF", "DS", "DSF", "BS", "ES", "DT"});
    // Comes after the layouts, so the filter reaches the child widgets at every depth.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TKQFindSimpleForm::SureButtonClick()
{
    m_allData = false;
    // A failed check keeps the dialog open and m_result unchanged.
    if (!checkInput())
        return;
    m_result = conditionText();
    accept();
}

} // namespace velmora
