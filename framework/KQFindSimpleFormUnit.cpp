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
    auto *grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ComboBox1, 0, 1, 1, 3);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(ComboBox2, 1, 1, 1, 3);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(TextEdit, 2, 1, 1, 3);
    grid->addWidget(DateEdit, 2, 1, 1, 3);
    grid->addWidget(ComboBox3, 2, 1, 1, 3);
    grid->addWidget(YearEdit, 2, 1);
    grid->addWidget(Label4, 2, 2);
    grid->addWidget(MonthEdit, 2, 3);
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
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TKQFindSimpleForm::SureButtonClick()
{
    m_allData = false;
    if (!checkInput())
        return;
    m_result = conditionText();
    accept();
}

} // namespace velmora
