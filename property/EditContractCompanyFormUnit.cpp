/*
 * Lets the user edit the contract company and the remark of one project row, under a title given
 * by the opener. The request supplies the query, the rights and the title; the constructor lays
 * out two editors on the region table, and the title is filled in when the window is shown.
 */
#include "EditContractCompanyFormUnit.h"

#include "DBControls.h"
#include "KQDataSourceUnit.h"
#include "DbError.h"
#include "EditorFactory.h"
#include "KQFun.h"
#include "KQQueryUnit.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

TEditContractCompanyForm::TEditContractCompanyForm(QWidget *owner) : TKQBasePopEditShowForm(owner)
{
    setObjectName(QStringLiteral("EditContractCompanyForm"));
    setWindowTitle(QStringLiteral("代理合同资料录入编辑窗口"));
    // The query holds the row of a single project, so adding, deleting and moving between records
    // have no use here.
    for (QPushButton *b : {Button_add, button_delete, Button_Print, button_Ok, button1_first, button1_prior,
                           button1_next, button1_last})
        b->hide();

    LabelCaption = new QLabel(Panel1);
    LabelCaption->setObjectName(QStringLiteral("LabelCaption"));
    LabelCaption->setAlignment(Qt::AlignCenter);
    QFont f = LabelCaption->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    LabelCaption->setFont(f);
    auto *panel = new QWidget(Panel1);
    panel->setObjectName(QStringLiteral("PanelEdit"));
    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    // As wide as the panel less 5 pixels, centred.
    lay->addWidget(LabelCaption);
    lay->setSpacing(5);
    lay->addWidget(panel);
    lay->addStretch();
    describe({.Table = "KQ_REGION_TABLE",
              .Editors = {{.FieldName = "CONTRACT_COMPANY", .Name = "DBEditCompany", .Caption = "项目公司",
                           .Into = Into(DBEditCompany)},
                          {.FieldName = "CONTRACT_COMPANY_NOTE", .Name = "DBEditNote", .Caption = "代理备注",
                           .Into = Into(DBEditNote)}}},
             panel);
    resize(520, 170);
}

// The title arrives with the request, after construction, so it cannot be set any earlier than
// this.
void TEditContractCompanyForm::FormShow()
{
    TKQBasePopEditShowForm::FormShow();
    LabelCaption->setText(CaptionText);
    LabelCaption->setContentsMargins(0, 0, 5, 0);
}

void TEditContractCompanyForm::button_editClick(QObject *sender)
{
    // A missing or closed query aborts by exception, while an open one without a row gets a
    // message. The base class handles the edit once a row exists.
    if (!EditQuery || !EditQuery->active())
        throw AbortError();
    if (EditQuery->isEmpty()) {
        ShowPromptMsg(QStringLiteral("要先录入房产项目"));
        return;
    }
    TKQBasePopEditShowForm::button_editClick(sender);
}

VELMORA_REGISTER_KIND(velmora::kinds::EditContractCompany, TEditContractCompanyForm);

} // namespace velmora
