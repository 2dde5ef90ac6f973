#pragma once
// The one-condition search form (no AND / OR list).
#include "KQFindFormUnit.h"

namespace velmora {

class TKQFindSimpleForm : public TKQFindFormBase {
    Q_OBJECT
public:
    explicit TKQFindSimpleForm(QWidget *parent = nullptr);

    // The condition built on OK.
    QString resultText() const { return m_result; }
    void clearResult() { m_result.clear(); }

public slots:
    void SureButtonClick() override;

private:
    QString m_result;
};

} // namespace velmora
