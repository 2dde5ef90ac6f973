#pragma once
// The agency-contract company and remark of a project row of the opener's
// project query, under a title the opener sets.
#include "WindowRequests.h"
#include "KQBasePopFormUnit.h"

class QLabel;

namespace velmora {

class DBEdit;

class TEditContractCompanyForm : public TKQBasePopEditShowForm, public TakesRequest<RecordEditRequest> {
    Q_OBJECT
public:
    explicit TEditContractCompanyForm(QWidget *owner = nullptr);
    void takeRequest(const RecordEditRequest &r) override
    {
        EditQuery = r.EditQuery;
        Rights = r.Rights;
        CaptionText = r.CaptionText;
    }

    QString CaptionText;
    QLabel *LabelCaption = nullptr;
    DBEdit *DBEditCompany = nullptr;
    DBEdit *DBEditNote = nullptr;

protected:
    void FormShow() override;
    void button_editClick(QObject *sender) override;
};

} // namespace velmora
