/*
 * Asks for the year and month in which an instalment plan starts and hands them back as two
 * numbers. ChooseStartMonth fills both edits, runs the dialog and reads the edits again after OK.
 * The month can also come in through StartMonthText, which FormShow splits into the edits and
 * OkClick builds anew. OkClick closes with Accepted only after its checks have passed.
 */
#include "SelectMonthFormUnit.h"

#include "ByteWidth.h"
#include "KQEditUnit.h"
#include "KQFun.h"
#include "KQGlobalUnit.h"
#include "Prompt.h"

#include <QGridLayout>
#include <QLabel>

namespace velmora {

TSelectMonthForm::TSelectMonthForm(QWidget *owner)
    : TOkCloseDialog(owner, QStringLiteral("确定[F3]"), QStringLiteral("关闭[F12]"), true)
{
    setObjectName(QStringLiteral("SelectMonthForm"));
    setWindowTitle(QStringLiteral("分期付款起始年月输入窗口"));
    setFixedSize(273, 176);

    Label1 = new QLabel(QStringLiteral("起始年份"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("起始月份"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    const Globals &g = G();
    auto makeEdit = [&](const char *name, int length) {
        auto *e = new TKQEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEditType(etInteger);
        e->setMaxLength(length);
        e->setColorOnFocus(g.FocusColor);
        e->setColor(g.EditColor);
        return e;
    };
    YearEdit = makeEdit("YearEdit", 4);
    MonthEdit = makeEdit("MonthEdit", 2);
    auto *edits = new QGridLayout;
    edits->addWidget(Label1, 0, 0);
    edits->addWidget(YearEdit, 0, 1);
    edits->addWidget(Label2, 1, 0);
    edits->addWidget(MonthEdit, 1, 1);
    setBody(edits);
}

void TSelectMonthForm::FormShow()
{
    raise();
    activateWindow();
    // ChooseStartMonth leaves this text empty, so the edits it preset survive the show. The two
    // Chinese characters count two bytes each, 4 + 2 + 2 + 2 = 10, while left and mid count
    // characters, so the month starts at index 5.
    if (byteWidth(StartMonthText) == 10) {
        // "2007年03月": the year from the first 4 characters, the month from bytes 7 and 8.
        YearEdit->setText(StartMonthText.left(4));
        MonthEdit->setText(StartMonthText.mid(5, 2));
    }
    YearEdit->setFocus();
}

void TSelectMonthForm::OkClick()
{
    const QString year = YearEdit->text().trimmed();
    const QString month = MonthEdit->text().trimmed();
    auto refuse = [](const QString &message, TKQEdit *edit) {
        ShowPromptMsg(message);
        edit->setFocus();
    };
    if (year.isEmpty())
        return refuse(QStringLiteral("必须有一个年份"), YearEdit);
    if (year.size() != 4)
        return refuse(QStringLiteral("错误的年份,正确的年份如2000年是:\"2000\""), YearEdit);
    if (month.isEmpty())
        return refuse(QStringLiteral("必须输入起始月份"), MonthEdit);
    if (month.size() != 2)
        return refuse(QStringLiteral("月份必须是2位数，如2月应为：02 "), MonthEdit);
    if (month.toInt() >= 13)
        return refuse(QStringLiteral("月份不能大于12"), MonthEdit);
    // Text that is no number converts to 0 and is refused here too.
    if (month.toInt() < 1)
        return refuse(QStringLiteral("月份不能小于1"), MonthEdit);
    StartMonthText = year + QStringLiteral("年") + month + QStringLiteral("月");
    CloseWithResult(QDialog::Accepted);
}

std::optional<YearMonth> ChooseStartMonth(QWidget *owner, const QDate &proposed)
{
    TSelectMonthForm chooser(owner);
    chooser.YearEdit->setText(QString::number(proposed.year()));
    // Padded to two digits, so March becomes "03"; OkClick would refuse a lone "3".
    chooser.MonthEdit->setText(QStringLiteral("%1").arg(proposed.month(), 2, 10, QLatin1Char('0')));
    if (DialogRunner::exec(&chooser) != QDialog::Accepted)
        return std::nullopt;
    return YearMonth{chooser.YearEdit->text().trimmed().toInt(), chooser.MonthEdit->text().trimmed().toInt()};
}

} // namespace velmora
