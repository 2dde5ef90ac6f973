/*
 * Lets the user edit two chart numbers, rooms per row and cell width, and stores them under the
 * current user's ID. AskChartSettings fills the fields, runs the dialog and hands back the pair
 * once OkClick has parsed both, written them and closed with Accepted.
 */
#include "SetRoomPictureFormUnit.h"

#include "DbError.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>

namespace velmora {

TSetRoomPictureForm::TSetRoomPictureForm(QWidget *owner)
    : TOkCloseDialog(owner, QStringLiteral("确定"), QStringLiteral("关闭"), false)
{
    setObjectName(QStringLiteral("SetRoomPictureForm"));
    setWindowTitle(QStringLiteral("房产销控图设置窗口"));
    auto *form = new QFormLayout;
    Edit1 = new TKQEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new TKQEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (TKQEdit *e : {Edit1, Edit2}) {
        e->setEditType(etInteger);
        // Typing is held to 0 to 99999, but 0 and an empty field still get through, so
        // ChartSettingValue decides in OkClick.
        e->setValidator(new QIntValidator(0, 99999, e));
        e->setColor(G().EditColor);
    }
    form->addRow(new QLabel(QStringLiteral("每行房屋数量"), this), Edit1);
    form->addRow(new QLabel(QStringLiteral("每个显示宽度"), this), Edit2);
    setBody(form);
    resize(300, 140);
}

void TSetRoomPictureForm::setValues(int colCount, int colWidth)
{
    Edit1->setText(QString::number(colCount));
    Edit2->setText(QString::number(colWidth));
}

void TSetRoomPictureForm::FormShow() { Edit1->setFocus(); }

void TSetRoomPictureForm::OkClick()
{
    const std::optional<int> count = ChartSettingValue(Edit1->text());
    if (!count) {
        ShowPromptMsg(QStringLiteral("每行房屋数量必须大于零"));
        Edit1->setFocus();
        return;
    }
    const std::optional<int> width = ChartSettingValue(Edit2->text());
    if (!width) {
        ShowPromptMsg(QStringLiteral("每个显示宽度必须大于零"));
        Edit2->setFocus();
        return;
    }
    // Reached only when both numbers parsed, so a rejected width never leaves a new count saved
    // alone. AskChartSettings reads Stored after the dialog closes.
    Stored = {*count, *width};
    WriteChartSettings(G().CurrentUserID, Stored);
    CloseWithResult(QDialog::Accepted);
}

std::optional<TChartSettings> AskChartSettings(QWidget *owner, int colCount, int colWidth)
{
    TSetRoomPictureForm dialog(owner);
    dialog.setValues(colCount, colWidth);
    ForceFocus(&dialog);
    // An empty result means not confirmed; confirming unchanged numbers still returns them.
    if (DialogRunner::exec(&dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.Stored;
}

} // namespace velmora
