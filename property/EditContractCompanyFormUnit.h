#pragma once
// The agency-contract company and remark of a project row of the opener's
// project query, under a title the opener sets.
#include "KQBasePopFormUnit.h"

class QLabel;

namespace velmora {

class DBEdit;

class TEditContractCompanyForm : public TKQBasePopEditShowForm {
    Q_OBJECT
    Q_PROPERTY(QString CaptionText MEMBER CaptionText)
public:
    explicit TEditContractCompanyForm(QWidget *owner = nullptr);

    QString CaptionText;
    QLabel *LabelCaption = nullptr;
    DBEdit *DBEditCompany = nullptr;
    DBEdit *DBEditNote = nullptr;

protected:
    void FormShow() override;
    void button_editClick(QObject *sender) override;
};

} // namespace velmora
