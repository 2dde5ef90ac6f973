/*
 * Edits one region row's order number and name, serving both floors and units from a single
 * window. takeRequest stores which of the two it is, and the captions, the region type and the
 * duplicate-name message are then chosen from that flag. The request therefore has to arrive
 * before the window is shown or its checks are built.
 */
#include "EditFloorFormUnit.h"

#include "DBControls.h"
#include "EditorFactory.h"
#include "WindowKinds.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QVBoxLayout>

namespace velmora {

TEditFloorForm::TEditFloorForm(QWidget *owner) : TRegionPopForm(owner)
{
    setObjectName(QStringLiteral("EditFloorForm"));
    setWindowTitle(QStringLiteral("楼层资料录入编辑窗口"));
    auto *panel = new QWidget(Panel1);
    panel->setObjectName(QStringLiteral("PanelEdit"));
    auto *lay = new QVBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(panel);
    lay->addStretch();
    describeRegion({{.FieldName = "ORDER_ID", .Name = "DBEditOrder", .Caption = "序号", .Kind = TEditorKind::Integer,
                     .MaxLength = 3, .Into = Into(DBEditOrder)},
                    {.FieldName = "REGION_NAME", .Name = "DBEditName", .Caption = "楼层", .Into = Into(DBEditName),
                     .LabelInto = Into(LabelName)}},
                   1, panel);
    // The pointer is null until describeRegion fills it through LabelInto, so this line must stay
    // below that call.
    LabelName->setObjectName(QStringLiteral("LabelName"));
    resize(420, 150);
}

// Units and floors are unique by name among their siblings, as projects and
// buildings are, so that the tree never shows two like nodes under one parent.
TCheckDataArray TEditFloorForm::regionChecks() const
{
    return {RegionNameCheck(IsFloor ? QStringLiteral("楼层重复") : QStringLiteral("单元重复")), RegionRecordCheck()};
}

QString TEditFloorForm::regionType() const { return IsFloor ? QStringLiteral("楼层") : QStringLiteral("单元"); }

void TEditFloorForm::takeRequest(const RegionEditRequest &r)
{
    TRegionPopForm::takeRequest(r);
    IsFloor = r.IsFloor;
}

void TEditFloorForm::FormShow()
{
    // The constructor's captions say floor whatever the row is, so both are set again here from
    // IsFloor before the base class shows the window.
    LabelName->setText(IsFloor ? QStringLiteral("楼层") : QStringLiteral("单元"));
    setWindowTitle(IsFloor ? QStringLiteral("楼层资料录入编辑窗口") : QStringLiteral("单元资料录入编辑窗口"));
    TRegionPopForm::FormShow();
}

VELMORA_REGISTER_KIND(velmora::kinds::EditFloor, TEditFloorForm);

} // namespace velmora
