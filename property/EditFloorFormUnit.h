#pragma once
// The editor of a unit or floor row of the register's region query: its order
// and name only.
#include "RegionEditFormUnit.h"

namespace velmora {

class TEditFloorForm : public TRegionPopForm {
    Q_OBJECT
public:
    explicit TEditFloorForm(QWidget *owner = nullptr);
    void takeRequest(const RegionEditRequest &r) override;

    bool IsFloor = false; // a floor ("楼层"), else a unit ("单元")
    QLabel *LabelName = nullptr;

protected:
    TCheckDataArray regionChecks() const override;
    QString regionType() const override;
    void FormShow() override;
};

} // namespace velmora
